#pragma once

#include <QByteArrayView>
#include <QtEndian>

// Bounds-checked reading of little- or big-endian fields from a buffer. A read past the
// end fails for good: it returns zeros and ok() stays false, so parsers check once per
// structure instead of before every field.
class ByteReader
{
public:
    explicit ByteReader(QByteArrayView data, bool bigEndian = false)
        : m_data(data), m_bigEndian(bigEndian)
    {}

    bool ok() const { return m_ok; }
    qsizetype pos() const { return m_pos; }
    qsizetype size() const { return m_data.size(); }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    void setBigEndian(bool bigEndian) { m_bigEndian = bigEndian; }
    bool bigEndian() const { return m_bigEndian; }

    bool seek(qint64 pos)
    {
        if (pos < 0 || pos > m_data.size())
            return fail();
        m_pos = qsizetype(pos);
        return m_ok;
    }
    bool skip(qint64 count) { return seek(qint64(m_pos) + count); }

    quint8 u8() { return has(1) ? quint8(m_data[m_pos++]) : 0; }
    quint16 u16()
    {
        if (!has(2))
            return 0;
        const uchar* p = reinterpret_cast<const uchar*>(m_data.data()) + m_pos;
        m_pos += 2;
        return m_bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
    }
    quint32 u32()
    {
        if (!has(4))
            return 0;
        const uchar* p = reinterpret_cast<const uchar*>(m_data.data()) + m_pos;
        m_pos += 4;
        return m_bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }
    qint16 i16() { return qint16(u16()); }
    qint32 i32() { return qint32(u32()); }

    // The next count bytes, or an empty view (and failure) when fewer remain.
    QByteArrayView bytes(qint64 count)
    {
        if (count < 0 || !has(count))
            return {};
        const QByteArrayView view = m_data.sliced(m_pos, qsizetype(count));
        m_pos += qsizetype(count);
        return view;
    }

private:
    bool has(qint64 count)
    {
        if (!m_ok || count > m_data.size() - m_pos)
            return fail();
        return true;
    }
    bool fail()
    {
        m_ok = false;
        return false;
    }

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    bool m_bigEndian;
    bool m_ok = true;
};
