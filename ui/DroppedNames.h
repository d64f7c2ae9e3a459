#pragma once

#include <QStringList>

class QMimeData;

// The local file and folder names that dragged data carries as URLs, in the
// order given, with native separators; other URLs are passed over. The list
// is read one URL at a time, so a drop of many names never holds them all as
// URL objects at once.
QStringList DroppedNames(const QMimeData* data);

// Whether the data carries at least one local name; reads only up to the first.
bool CarriesLocalName(const QMimeData* data);
