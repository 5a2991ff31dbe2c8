// The program's reader of the link component's frame trace: one component
// object held for its ICoVeskTrace, and the number of the last frame read.
// It never shows a box; Open answers whether the component could be reached.
#pragma once

#include "link/vesk_com.h"

#include <cstdint>
#include <string>
#include <vector>

class CVeskTraceReader {
public:
    CVeskTraceReader() = default;
    ~CVeskTraceReader();
    CVeskTraceReader(const CVeskTraceReader&) = delete;
    CVeskTraceReader& operator=(const CVeskTraceReader&) = delete;

    // Creates the component by its program identifier; the HRESULT of the
    // first step that failed, S_OK when the trace can be read.
    HRESULT Open();
    bool IsOpen() const { return m_pTrace != nullptr; }

    // Appends the frames traced since the last call (all the ring still holds
    // on the first); the number appended.
    size_t ReadNew(std::vector<VeskTraceFrame>* frames);

    // What went wrong with the VESK_TRACE file, in words; empty while it is
    // written, when none is named or the component cannot be reached.
    std::string FileProblem() const;

    // Frames the ring dropped before they were read (it was full).
    uint64_t Missed() const { return m_missed; }

private:
    ICoVeskTrace* m_pTrace = nullptr;
    uint64_t m_last = 0;
    uint64_t m_missed = 0;
};
