/*
 * Copies each noted text record into all live captures of the process. Captures enter and leave a
 * shared set in their constructor and destructor, under one mutex, while each capture's own mutex
 * guards its records. Two atomics beside the set answer active() and tracing() without a lock.
 */
#include "platform/TextCapture.h"

#include <atomic>
#include <set>

#include "platform/Debug.h"

namespace platform {

namespace {
std::mutex capturesMutex;
std::set<TextCapture*>& captures() {
    static std::set<TextCapture*> c;
    return c;
}
std::atomic<int> liveCaptures{0};
std::atomic<bool> traceOn{false};
}  // namespace

TextCapture::TextCapture() {
    std::lock_guard lock(capturesMutex);
    captures().insert(this);
    ++liveCaptures;
}

TextCapture::~TextCapture() {
    std::lock_guard lock(capturesMutex);
    captures().erase(this);
    --liveCaptures;
}

bool TextCapture::active() { return liveCaptures.load() > 0 || traceOn.load(); }

void TextCapture::setTrace(bool on) { traceOn = on; }

bool TextCapture::tracing() { return traceOn.load(); }

void TextCapture::note(const TextRecord& record) {
    if (traceOn) debugPrint(L"Drawn text: %s\r\n", record.text.c_str());
    std::lock_guard lock(capturesMutex);
    for (TextCapture* capture : captures()) {
        // The set's mutex is taken before the capture's, and no other method holds both, so the
        // two cannot deadlock. Holding the first also keeps a capture from being destroyed during
        // the loop.
        std::lock_guard own(capture->m_mutex);
        capture->m_records.push_back(record);
    }
}

std::vector<TextRecord> TextCapture::records() const {
    std::lock_guard lock(m_mutex);
    return m_records;
}

std::vector<std::wstring> TextCapture::texts() const {
    std::vector<std::wstring> out;
    for (const TextRecord& record : records()) out.push_back(record.text);
    return out;
}

void TextCapture::clear() {
    std::lock_guard lock(m_mutex);
    m_records.clear();
}

}  // namespace platform
