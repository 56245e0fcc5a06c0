#pragma once

// Builds small enhanced metafiles record by record for the tests.

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QtEndian>

class EmfBuilder
{
public:
    // A record with 32-bit parameters and optional raw bytes after them, padded to 4 bytes.
    EmfBuilder& record(quint32 type, const QList<qint32>& values = {}, const QByteArray& raw = {})
    {
        QByteArray params;
        for (qint32 v : values)
            append32(params, quint32(v));
        params += raw;
        while (params.size() % 4)
            params.append('\0');
        append32(m_records, type);
        append32(m_records, quint32(8 + params.size()));
        m_records += params;
        ++m_count;
        return *this;
    }
    // A COLORREF.
    static qint32 color(int r, int g, int b) { return r | g << 8 | b << 16; }

    // The metafile with its header and end record. frame is in hundredths of a millimetre;
    // the reference device has 96 pixels an inch.
    QByteArray build(const QRect& bounds, const QRect& frame, quint16 handles = 16) const
    {
        QByteArray records = m_records;
        append32(records, 14); // end of file: no palette
        append32(records, 20);
        append32(records, 0);
        append32(records, 16);
        append32(records, 20);
        QByteArray header;
        append32(header, 1);
        append32(header, 88);
        for (int v : {bounds.left(), bounds.top(), bounds.right(), bounds.bottom(), frame.left(),
                      frame.top(), frame.right(), frame.bottom()})
            append32(header, quint32(v));
        append32(header, 0x464d4520);
        append32(header, 0x10000);
        append32(header, quint32(88 + records.size()));
        append32(header, quint32(m_count + 2));
        append16(header, handles);
        append16(header, 0);
        for (int i = 0; i < 3; ++i)
            append32(header, 0);
        for (int v : {960, 960, 254, 254}) // pixels and millimetres: 96 dpi
            append32(header, quint32(v));
        return header + records;
    }

    static void append16(QByteArray& out, quint16 v)
    {
        out.append(char(v & 0xff));
        out.append(char(v >> 8));
    }
    static void append32(QByteArray& out, quint32 v)
    {
        append16(out, quint16(v & 0xffff));
        append16(out, quint16(v >> 16));
    }

private:
    QByteArray m_records;
    int m_count = 0;
};
