// Subtitle files as a server hands them out (SubRip, WebVTT, SubStation Alpha or anything
// else): reading gives cues in start order with times that did not wrap, and looking a
// position up never fails.

#include "engine/subtitle_cues.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto cues = subtitles::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    qint64 previous = 0;
    for (const auto &cue : cues) {
        if (cue.start < 0 || cue.end < 0 || cue.start < previous) {
            std::fprintf(stderr, "cue time wrapped or out of order\n");
            std::abort();
        }
        previous = cue.start;
        (void)subtitles::textAt(cues, cue.start);
    }
    return 0;
}
