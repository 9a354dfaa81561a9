// What a DLNA renderer on the network may answer: a device description, SOAP answers and
// faults, the position answer and its times. Each reader gives its result or DlnaError,
// never anything else; a seek target stays between zero and the track's duration.

#include "dlna/dlna_xml.h"

#include <QUrl>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray xml(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QUrl location(QStringLiteral("http://192.0.2.1:49152/description.xml"));
    try {
        (void)dlna::parseDescription(xml, location);
    } catch (const dlna::DlnaError &) {
    }
    try {
        (void)dlna::parseSoapResponse(xml, dlna::kAvTransport, QStringLiteral("GetPositionInfo"));
    } catch (const dlna::DlnaError &) {
    }
    try {
        (void)dlna::parseSoapFault(xml);
    } catch (const dlna::DlnaError &) {
    }
    try {
        const dlna::PositionInfo info = dlna::parsePositionInfo(QString::fromUtf8(xml));
        for (int by : {-30, 30}) {
            const QString target = dlna::seekTarget(info, by);
            if (target.startsWith(QLatin1Char('-'))) {
                std::fprintf(stderr, "negative seek target %s\n", qPrintable(target));
                std::abort();
            }
        }
    } catch (const dlna::DlnaError &) {
    }
    return 0;
}
