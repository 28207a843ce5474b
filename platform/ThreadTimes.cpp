/*
 * Walks the numeric entries of /proc/self/task, one per thread, and takes the user and kernel time
 * from each thread's stat line, converted from clock ticks to milliseconds.
 */
#include "platform/ThreadTimes.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {

std::vector<ThreadTimes> threadTimesSnapshot() {
    std::vector<ThreadTimes> out;
    const long ticks = ::sysconf(_SC_CLK_TCK) > 0 ? ::sysconf(_SC_CLK_TCK) : 100;
    DIR* dir = ::opendir("/proc/self/task");
    if (!dir) return out;
    while (dirent* e = ::readdir(dir)) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/self/task/") + e->d_name + "/stat");
        std::string line;
        // A thread may end between the directory read and this one; its file then gives no line
        // and the thread is skipped.
        if (!std::getline(stat, line)) continue;
        // The name field is in parentheses and may hold spaces: read after its end.
        auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        // Skips the parenthesis and the space after it, so that the first word read is field 3,
        // where index starts.
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        // Fields after the name start at 3 (state); utime is 14, stime 15.
        std::uint64_t utime = 0, stime = 0;
        for (int index = 3; index <= 15 && rest >> field; ++index) {
            if (index == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
            if (index == 15) stime = std::strtoull(field.c_str(), nullptr, 10);
        }
        // Multiplying before dividing keeps the fraction of a second: at 100 ticks per second, 7
        // ticks give 70 ms, while 7 / 100 would give 0.
        out.push_back({static_cast<std::uint32_t>(std::strtoul(e->d_name, nullptr, 10)),
                       stime * 1000 / static_cast<std::uint64_t>(ticks),
                       utime * 1000 / static_cast<std::uint64_t>(ticks)});
    }
    ::closedir(dir);
    return out;
}

}  // namespace platform
