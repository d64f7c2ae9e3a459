/*
 * Walks the lines of a dragged URL list and hands each local name to a callback. The callback's
 * result steers the walk: true goes on to the end, as for collecting, and false stops at the first
 * name, as for testing. Null data or another format yields no names.
 */
#include "ui/DroppedNames.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

// Calls take(name) for each local name in the URL list until it returns false.
template <typename Take> void forEachLocalName(const QMimeData* data, Take&& take) {
    if (!data || !data->hasFormat(kUriList))
        return;
    const QByteArray list = data->data(kUriList);
    qsizetype start = 0;
    while (start < list.size()) {
        qsizetype end = list.indexOf('\n', start);
        if (end < 0)
            end = list.size();
        // Trimming also drops the "\r" of a CRLF line end, which would otherwise stay in the URL.
        const QByteArray line = list.sliced(start, end - start).trimmed();
        start = end + 1;
        // Lines of "#" are comments in a URL list.
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(line);
        if (url.isLocalFile() && !take(QDir::toNativeSeparators(url.toLocalFile())))
            return;
    }
}

} // namespace

QStringList DroppedNames(const QMimeData* data) {
    QStringList names;
    forEachLocalName(data, [&names](QString name) {
        names.append(std::move(name));
        return true;
    });
    return names;
}

bool CarriesLocalName(const QMimeData* data) {
    bool found = false;
    forEachLocalName(data, [&found](const QString&) {
        found = true;
        return false;
    });
    return found;
}
