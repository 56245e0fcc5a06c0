#pragma once

// Builds small Windows metafiles record by record for the tests.

#include <QByteArray>
#include <QList>
#include <QtEndian>

class WmfBuilder
{
public:
    // A record with 16-bit parameters and optional raw bytes after them.
    WmfBuilder& record(quint16 function, const QList<qint16>& words = {},
                       const QByteArray& raw = {})
    {
        QByteArray params;
        for (qint16 w : words)
            append16(params, quint16(w));
        params += raw;
        if (params.size() & 1)
            params.append('\0');
        append32(m_records, quint32(3 + params.size() / 2));
        append16(m_records, function);
        m_records += params;
        return *this;
    }
    // A COLORREF as the two words it occupies.
    static QList<qint16> color(int r, int g, int b) { return {qint16(r | g << 8), qint16(b)}; }

    // The metafile with the end record, with a placeable header framing left, top, right,
    // bottom at the given units per inch, or without one when inch is 0.
    QByteArray build(int inch, qint16 left, qint16 top, qint16 right, qint16 bottom) const
    {
        QByteArray records = m_records;
        append32(records, 3);
        append16(records, 0);
        QByteArray out;
        if (inch) {
            append32(out, 0x9ac6cdd7);
            for (qint16 v : {qint16(0), left, top, right, bottom, qint16(inch)})
                append16(out, quint16(v));
            append32(out, 0);
            quint16 checksum = 0;
            for (int i = 0; i < 20; i += 2)
                checksum ^= qFromLittleEndian<quint16>(out.constData() + i);
            append16(out, checksum);
        }
        append16(out, 1);
        append16(out, 9);
        append16(out, 0x300);
        append32(out, quint32((18 + records.size()) / 2));
        append16(out, 8);
        append32(out, 64);
        append16(out, 0);
        return out + records;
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
};
