#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Cues of a text subtitle file (SubRip, WebVTT, SubStation Alpha), in start order. Times in
// microseconds. Styling tags are dropped; what is left is plain text with line breaks.
struct SubtitleCue
{
    qint64 start{0};
    qint64 end{0};
    QString text;

    friend bool operator==(const SubtitleCue &, const SubtitleCue &) = default;
};

namespace subtitles {

// Reads the format from the content; an unknown format gives no cues.
std::vector<SubtitleCue> parse(const QByteArray &content);

// The text of the cues shown at `position`, joined by line breaks; "" between cues.
QString textAt(const std::vector<SubtitleCue> &cues, qint64 position);

} // namespace subtitles
