// Resource compiler of lpm: turns resources.txt (and the PNG files it names)
// into the C++ resource table the program is linked with.
//
//   rescomp resources.txt output.cpp
//
// The format is described at the top of resources.txt. Any fault in the
// source stops the build with the file, line and reason.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A bitmap or icon fills width, height and rows; a picture fills only png and keeps a size of 0 by
// 0. write() tells from the empty members which arrays to make.
struct Resource {
    std::string kind;
    int id = 0;
    int width = 0;
    int height = 0;
    std::vector<std::string> rows;
    std::vector<unsigned char> png;
};

[[noreturn]] void fail(const std::string& file, int line, const std::string& why) {
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, why.c_str());
    std::exit(1);
}

// For header lines only: in pixel rows '#' is a pixel, and cutting there would destroy them.
std::string stripComment(const std::string& line) {
    const auto hash = line.find('#');
    std::string s = hash == std::string::npos ? line : line.substr(0, hash);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

std::vector<Resource> parse(const std::filesystem::path& source) {
    std::ifstream in(source);
    if (!in) fail(source.string(), 0, "cannot read the file");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Files with Windows line ends would otherwise have rows one character wider than their
        // header says.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    std::vector<Resource> out;
    std::set<int> ids;
    const std::string name = source.string();
    // i is also moved on inside the loop by the pixel rows, so each round starts at a line that
    // belongs to no earlier resource.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string header = stripComment(lines[i]);
        if (header.empty()) continue;
        const int lineNo = static_cast<int>(i + 1);
        std::istringstream words(header);
        Resource r;
        words >> r.kind >> r.id;
        // Also catches an id that is not a number or too large for an int, since both make the
        // stream fail.
        if (!words) fail(name, lineNo, "expected 'bitmap', 'icon' or 'picture' and an id");
        if (r.id <= 0 || r.id > 65535) fail(name, lineNo, "ids run from 1 to 65535");
        // The ids are shared by all kinds, as the names of the generated arrays and the entries
        // are told apart by them.
        if (!ids.insert(r.id).second) fail(name, lineNo, "id " + std::to_string(r.id) + " is used twice");
        if (r.kind == "picture") {
            std::string file;
            // Reads up to the next blank, so a file name can't contain one.
            words >> file;
            if (file.empty()) fail(name, lineNo, "a picture names its PNG file");
            // The name is relative to the folder of resources.txt, not to the folder the build
            // runs in.
            const auto path = source.parent_path() / file;
            std::ifstream png(path, std::ios::binary);
            if (!png) fail(name, lineNo, "cannot read " + path.string());
            r.png.assign(std::istreambuf_iterator<char>(png), std::istreambuf_iterator<char>());
            // The size comes first, so that the three letters may be indexed. The rest of the file
            // is taken as it is.
            if (r.png.size() < 8 || r.png[1] != 'P' || r.png[2] != 'N' || r.png[3] != 'G')
                fail(name, lineNo, path.string() + " is not a PNG file");
        } else if (r.kind == "bitmap" || r.kind == "icon") {
            words >> r.width >> r.height;
            if (!words || r.width <= 0 || r.height <= 0 || r.width > 1024 || r.height > 1024)
                fail(name, lineNo, "expected a width and a height from 1 to 1024");
            // Only an icon may use 'o'; in a bitmap it stops the build.
            const std::string allowed = r.kind == "icon" ? "#.o" : "#.";
            for (int y = 0; y < r.height; ++y) {
                // The rows are taken raw, directly after the header: a blank or comment line among
                // them counts as a row and fails the checks. When the file ends too early, the
                // header's line is reported, as no row is there to name.
                if (++i >= lines.size()) fail(name, lineNo, "the file ends inside the resource");
                const std::string& row = lines[i];
                if (static_cast<int>(row.size()) != r.width)
                    fail(name, static_cast<int>(i + 1), "a row of " + std::to_string(r.width) + " pixels was expected");
                if (row.find_first_not_of(allowed) != std::string::npos)
                    fail(name, static_cast<int>(i + 1), "pixels are one of '" + allowed + "'");
                r.rows.push_back(row);
            }
        } else {
            fail(name, lineNo, "unknown resource kind '" + r.kind + "'");
        }
        out.push_back(std::move(r));
    }
    return out;
}

// Makes two passes: first the arrays, named by id (rows12, png7), then the table that refers to
// them, as C++ needs them declared before.
void write(const std::vector<Resource>& resources, const std::filesystem::path& output) {
    std::ostringstream cpp;
    cpp << "// Made by the resource compiler from assets/resources; edit those files instead.\n"
           "#include \"platform/ResourceTable.h\"\n\n"
           "namespace platform::resources {\n\nnamespace {\n";
    for (const Resource& r : resources) {
        if (!r.rows.empty()) {
            cpp << "const char* const rows" << r.id << "[] = {\n";
            // The rows need no escaping, since parse() lets through only '#', '.' and 'o'.
            for (const std::string& row : r.rows) cpp << "    \"" << row << "\",\n";
            cpp << "};\n";
        }
        if (!r.png.empty()) {
            cpp << "const unsigned char png" << r.id << "[] = {";
            for (std::size_t i = 0; i < r.png.size(); ++i) {
                if (i % 20 == 0) cpp << "\n    ";
                // Without the cast the stream would write the byte as a character and not as a
                // number.
                cpp << static_cast<int>(r.png[i]) << ",";
            }
            cpp << "\n};\n";
        }
    }
    cpp << "}  // namespace\n\nconst Entry entries[] = {\n";
    for (const Resource& r : resources) {
        const char* kind = r.kind == "bitmap" ? "Kind::Bitmap" : r.kind == "icon" ? "Kind::Icon" : "Kind::Picture";
        // A 16 by 16 icon 12 becomes {12, Kind::Icon, 16, 16, rows12, nullptr, 0}, and a picture 7
        // becomes {7, Kind::Picture, 0, 0, nullptr, png7, sizeof png7}.
        cpp << "    {" << r.id << ", " << kind << ", " << r.width << ", " << r.height << ", "
            << (r.rows.empty() ? std::string("nullptr") : "rows" + std::to_string(r.id)) << ", "
            << (r.png.empty() ? std::string("nullptr, 0") : "png" + std::to_string(r.id) + ", sizeof png" + std::to_string(r.id))
            << "},\n";
    }
    cpp << "};\n\nconst std::size_t entryCount = " << resources.size() << ";\n\n}  // namespace platform::resources\n";

    std::filesystem::create_directories(output.parent_path());
    std::ofstream out(output);
    out << cpp.str();
    // A file that could not be opened leaves the stream failed as well, so opening has no check of
    // its own.
    if (!out) fail(output.string(), 0, "cannot write the file");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rescomp resources.txt output.cpp\n");
        return 2;
    }
    // The source is parsed to its end before the output is opened, so a fault in it leaves an
    // earlier output file untouched.
    write(parse(argv[1]), argv[2]);
    return 0;
}
