/*
 * Tests the block that holds several id lists: a little-endian 32-bit count, then offsets of the
 * parent list and of each item list, then the lists themselves. It checks the header values and
 * size, that a parse round-trips, that a null parent becomes the empty list, that damaged blocks
 * are refused with nothing partial left behind, and that DecodeItemId rejects ids it does not own.
 * u32 writes 4 little-endian bytes, so expected headers and hand-made blocks need no byte
 * literals.
 */
#include "TestMain.h"
#include "platform/IdListArrayBlock.h"
#include "platform/ItemId.h"

#include <QtEndian>

namespace {
IdListPtr fileId(const char* name)
{
    // A file id for the given name, made with a default-constructed FileStat.
    return IdListPtr(MakeFileId(name, FileStat()));
}

QByteArray u32(quint32 value)
{
    // Converted to little-endian first, so the bytes are the same on any host.
    const quint32 le = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char*>(&le), 4);
}
} // namespace

class TestIdListArray : public QObject
{
    Q_OBJECT
private slots:
    void buildsTheDocumentedLayout()
    {
        IdListPtr parent(MakeVirtualId(ItemKind::Computer));
        IdListPtr a = fileId("a"), b = fileId("bb"), c = fileId("ccc");
        const QByteArray block = BuildIdListArray(parent.get(), {a.get(), b.get(), c.get()});
        // The count comes first: three items.
        QCOMPARE(block.left(4), u32(3));
        // The parent's offset follows the header: 4 bytes of count plus four 4-byte offsets (the
        // parent and 3 items) = 20.
        QCOMPARE(block.mid(4, 4), u32(20));
        QCOMPARE(block.mid(8, 4), u32(20 + quint32(IdListSize(parent.get()))));
        // Header of 8 + 4 * 3 = 20 bytes, followed by the four lists packed with no gaps.
        QCOMPARE(block.size(), 8 + 4 * 3 + IdListSize(parent.get()) + IdListSize(a.get()) +
                                   IdListSize(b.get()) + IdListSize(c.get()));
        IdListArray parsed;
        QVERIFY(ParseIdListArray(block, parsed));
        QCOMPARE(parsed.items.size(), std::size_t(3));
        QCOMPARE(IdListSize(parsed.parent.get()), IdListSize(parent.get()));
        ItemIdView view;
        QVERIFY(DecodeItemId(parsed.items[1].get(), view));
        QCOMPARE(view.name, QByteArrayView("bb"));
    }

    void missingParentIsTheEmptyList()
    {
        IdListPtr a = fileId("a");
        IdListArray parsed;
        QVERIFY(ParseIdListArray(BuildIdListArray(nullptr, {a.get()}), parsed));
        // A null parent is written as the empty list, which is only the two-byte terminator.
        QCOMPARE(IdListSize(parsed.parent.get()), 2);
    }

    void refusesDamagedBlocks_data()
    {
        QTest::addColumn<QByteArray>("block");
        // Two zero bytes form a terminated list with no ids; the damaged blocks use it wherever a
        // list must be valid.
        const QByteArray emptyList("\0\0", 2);
        QTest::newRow("too short") << QByteArray("\1\0\0", 3);
        // A count of 1000 needs far more offset bytes than the block has.
        QTest::newRow("count beyond the block") << u32(1000) + u32(8) + emptyList;
        QTest::newRow("huge count") << u32(0xFFFFFFFF) + u32(8) + emptyList;
        // The parent offset 4096 lies past the end of this 10-byte block.
        QTest::newRow("parent offset outside") << u32(0) + u32(4096) + emptyList;
        // The parent list's bytes end before any zero terminator.
        QTest::newRow("parent without terminator") << u32(0) + u32(8) + QByteArray("\5\0abc", 5);
        QTest::newRow("id shorter than its count field")
            << u32(0) + u32(8) + QByteArray("\1\0\0\0", 4);
        // The block is 14 bytes, so an item offset of 99 lies outside it.
        QTest::newRow("item offset outside") << u32(1) + u32(12) + u32(99) + emptyList;
        // The item's size field asks for more bytes than remain after offset 14.
        QTest::newRow("item runs past the end")
            << u32(1) + u32(12) + u32(14) + emptyList + QByteArray("\x40\0xx", 4);
    }
    void refusesDamagedBlocks()
    {
        QFETCH(QByteArray, block);
        IdListArray parsed;
        QVERIFY(!ParseIdListArray(block, parsed));
        // A refused block leaves no parent and no items, so callers never see a half-filled
        // result.
        QVERIFY(!parsed.parent);
        QVERIFY(parsed.items.empty());
    }

    void decodeRefusesForeignIds_data()
    {
        QTest::addColumn<QByteArray>("id");
        QTest::newRow("unknown kind") << QByteArray("\4\0\x55x", 4);
        QTest::newRow("virtual with payload") << QByteArray("\4\0\2x", 4);
        QTest::newRow("file without snapshot") << QByteArray("\5\0\6ab", 5);
        QTest::newRow("file named ..") << QByteArray("\x18\0\6..\0", 6) + QByteArray(17, '\0');
        QTest::newRow("relative drive") << QByteArray("\5\0\5ab", 5);
        QTest::newRow("trash item without name") << QByteArray("\6\0\7/t\0", 6);
    }
    void decodeRefusesForeignIds()
    {
        QFETCH(QByteArray, id);
        // DecodeItemId reads a list, so the id gets a two-byte zero terminator and its first byte
        // is set to the id's own length.
        QByteArray list = id + QByteArray(2, '\0');
        list[0] = char(id.size());
        ItemIdView view;
        QVERIFY(!DecodeItemId(reinterpret_cast<const std::uint8_t*>(list.constData()), view));
    }
};

TARNWICK_TEST_MAIN_CORE(TestIdListArray)
#include "tst_idlistarray.moc"
