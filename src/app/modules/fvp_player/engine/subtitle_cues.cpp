/*
 * Turns the bytes of a subtitle file into cues sorted by start time, and finds the text due at a
 * given position. parse() evens out the line endings, then picks the SubStation reader if an
 * [Events] section appears and the block reader otherwise. Both readers take their times from
 * parseTime() and skip an entry whose times it refuses, so one bad entry does not lose the file.
 * textAt() relies on the sorting that parse() does last.
 */
#include "subtitle_cues.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace subtitles {
namespace {

// "01:02:03,450", "02:03.450", "1:02:03.45" (SubStation centiseconds). At most nine digits
// of hours, so the time in microseconds cannot overflow; a longer hour count is refused.
std::optional<qint64> parseTime(QStringView text)
{
    // Hours and fraction are optional. Nine digits of hours come to about 3.6e18 microseconds,
    // below the 9.2e18 a qint64 holds.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(?:(\d{1,9}):)?(\d{1,2}):(\d{1,2})(?:[.,](\d{1,3}))?\s*$)"));
    const auto m = re.match(text.toString());
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 hours = m.captured(1).isEmpty() ? 0 : m.captured(1).toLongLong();
    const qint64 minutes = m.captured(2).toLongLong();
    const qint64 seconds = m.captured(3).toLongLong();
    QString fraction = m.captured(4);
    // The fraction is padded on the right because its digits are decimal places: "45" becomes 450
    // ms, "5" becomes 500 ms, and a missing one 0.
    while (fraction.size() < 3)
        fraction.append(QLatin1Char('0'));
    const qint64 millis = fraction.toLongLong();
    // "01:02:03,450" gives 3723 seconds, then 3723450 ms, then 3723450000 microseconds.
    return ((hours * 3600 + minutes * 60 + seconds) * 1000 + millis) * 1000;
}

QString stripTags(QString text)
{
    // The pattern also crosses line breaks, so a tag split over two lines of a joined cue is
    // removed. A "<" with no ">" after it stays.
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    text.remove(tags);
    return text.trimmed();
}

std::vector<SubtitleCue> parseBlocks(const QString &content)
{
    // SubRip and WebVTT: a timing line "start --> end [settings]" followed by text lines up
    // to a blank line.
    std::vector<SubtitleCue> cues;
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const qsizetype arrow = line.indexOf(QStringLiteral("-->"));
        // Cue numbers, the WebVTT header and cue names hold no arrow and are passed over here.
        if (arrow < 0)
            continue;
        const auto start = parseTime(QStringView(line).left(arrow));
        QStringView rest = QStringView(line).mid(arrow + 3).trimmed();
        // Settings after the end time are cut at the first space: "00:04.000 align:start" leaves
        // "00:04.000".
        const qsizetype space = rest.indexOf(QLatin1Char(' '));
        const auto end = parseTime(space < 0 ? rest : rest.left(space));
        if (!start || !end)
            continue;
        QStringList text;
        // This moves the outer loop's index on to the blank line, so text lines are not scanned
        // again as timing lines.
        for (++i; i < lines.size() && !lines[i].trimmed().isEmpty(); ++i)
            text << lines[i].trimmed();
        cues.push_back({*start, *end, stripTags(text.join(QLatin1Char('\n')))});
    }
    return cues;
}

std::vector<SubtitleCue> parseSubStation(const QString &content)
{
    std::vector<SubtitleCue> cues;
    QStringList format;
    bool inEvents = false;
    static const QRegularExpression overrides(QStringLiteral(R"(\{[^}]*\})"));
    for (const QString &raw : content.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Any bracketed line opens a new section, so a Format line belonging to the styles is not
        // taken for that of the events.
        if (line.startsWith(QLatin1Char('['))) {
            inEvents = line.compare(QStringLiteral("[Events]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inEvents)
            continue;
        if (line.startsWith(QStringLiteral("Format:"), Qt::CaseInsensitive)) {
            format.clear();
            for (const QString &f : line.mid(7).split(QLatin1Char(',')))
                format << f.trimmed().toLower();
            continue;
        }
        // Without a Format line before it, the columns of a Dialogue line are unknown.
        if (!line.startsWith(QStringLiteral("Dialogue:"), Qt::CaseInsensitive) || format.isEmpty())
            continue;
        // The text is the last field and may itself hold commas.
        const QStringList fields = line.mid(9).split(QLatin1Char(','));
        if (fields.size() < format.size())
            continue;
        const qsizetype startAt = format.indexOf(QStringLiteral("start"));
        const qsizetype endAt = format.indexOf(QStringLiteral("end"));
        const qsizetype textAt = format.indexOf(QStringLiteral("text"));
        // Text must be the last column, since everything from there on is joined again. With the
        // columns start, end, text, the line "0:00:01.00,0:00:02.50,Hi, you" splits into four
        // fields, and the last two give back "Hi, you".
        if (startAt < 0 || endAt < 0 || textAt != format.size() - 1)
            continue;
        const auto start = parseTime(fields[startAt]);
        const auto end = parseTime(fields[endAt]);
        if (!start || !end)
            continue;
        QString text = fields.mid(textAt).join(QLatin1Char(','));
        text.remove(overrides);
        text.replace(QStringLiteral("\\N"), QStringLiteral("\n"));
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        text.replace(QStringLiteral("\\h"), QStringLiteral(" "));
        cues.push_back({*start, *end, text.trimmed()});
    }
    return cues;
}

} // namespace

std::vector<SubtitleCue> parse(const QByteArray &content)
{
    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The pair is replaced before the lone CR; the other way round each CRLF would become two
    // breaks, and the blank line would end a block before its text.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    std::vector<SubtitleCue> cues;
    if (text.contains(QStringLiteral("[Events]"), Qt::CaseInsensitive))
        cues = parseSubStation(text);
    else
        cues = parseBlocks(text);
    // Stable, so cues starting together keep the file's order, which is also their order on
    // screen.
    std::stable_sort(cues.begin(), cues.end(),
                     [](const SubtitleCue &a, const SubtitleCue &b) { return a.start < b.start; });
    return cues;
}

QString textAt(const std::vector<SubtitleCue> &cues, qint64 position)
{
    QStringList shown;
    for (const auto &cue : cues) {
        // Sorted starts make it right to stop here. Ends are not sorted, so earlier cues must all
        // be checked.
        if (cue.start > position)
            break;
        // The end is exclusive: a cue from 1 s to 3 s shows at 1 s and is gone at 3 s, so
        // back-to-back cues do not overlap.
        if (position < cue.end && !cue.text.isEmpty())
            shown << cue.text;
    }
    return shown.join(QLatin1Char('\n'));
}

} // namespace subtitles
