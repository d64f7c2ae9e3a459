// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QStringList>
#include <QVariant>

#include <utility>

// Dragged data as the platform hands it over from another program: the URL
// list as bytes, read when asked for. (A QMimeData filled with setData keeps
// a URL list as URL objects instead, and turns it back into bytes of its own.)
class ForeignUriList final : public QMimeData {
public:
    explicit ForeignUriList(QByteArray bytes)
        : m_bytes(std::move(bytes)) {}
    QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        return mimeType == QLatin1String("text/uri-list") ? QVariant(m_bytes) : QVariant();
    }

private:
    QByteArray m_bytes;
};
