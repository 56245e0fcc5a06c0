/*
 * Tests how a drop effect is chosen, and which effects a set of dragged items allows.
 * ChooseDropEffect is driven by a table of allowed effects, held keys and whether source and
 * target share a volume. AllowedEffects is checked on a uri list and on id lists for files in a
 * writable and in a read-only folder. OnSameVolume is checked on a present path, an empty list and
 * a missing path.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/ClipboardFormats.h"
#include "platform/DropEffects.h"
#include "platform/IdListArrayBlock.h"
#include "platform/ShellFolder.h"

#include <QMimeData>

#include <unistd.h>

class TestDropEffects : public QObject
{
    Q_OBJECT
private slots:
    void keysAndVolumesChooseTheEffect_data()
    {
        QTest::addColumn<int>("allowed");
        QTest::addColumn<int>("keys");
        QTest::addColumn<bool>("sameVolume");
        QTest::addColumn<int>("effect");
        const int all = DropEffect::All;
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        // With no keys, the volume decides: on the same volume the drop moves, across volumes it
        // copies. Ctrl forces a copy, Shift forces a move, and both together make a link.
        QTest::newRow("same volume moves") << all << 0 << true << DropEffect::Move;
        QTest::newRow("other volume copies") << all << 0 << false << DropEffect::Copy;
        QTest::newRow("ctrl copies") << all << ctrl << true << DropEffect::Copy;
        QTest::newRow("shift moves across volumes") << all << shift << false << DropEffect::Move;
        QTest::newRow("ctrl+shift links") << all << (ctrl | shift) << true << DropEffect::Link;
        // When Move is not allowed, Shift asks for it and gets None rather than another effect,
        // while a plain drop falls back to Copy.
        QTest::newRow("not movable: shift gives nothing")
            << (DropEffect::Copy | DropEffect::Link) << shift << true << DropEffect::None;
        QTest::newRow("not movable: plain drop copies")
            << (DropEffect::Copy | DropEffect::Link) << 0 << true << DropEffect::Copy;
        // With Link as the only allowed effect, a plain drop links even across volumes.
        QTest::newRow("only link allowed") << DropEffect::Link << 0 << false << DropEffect::Link;
        QTest::newRow("nothing allowed") << DropEffect::None << 0 << true << DropEffect::None;
    }
    void keysAndVolumesChooseTheEffect()
    {
        QFETCH(int, allowed);
        QFETCH(int, keys);
        QFETCH(bool, sameVolume);
        QFETCH(int, effect);
        QCOMPARE(ChooseDropEffect(allowed, Qt::KeyboardModifiers(keys), sameVolume), effect);
    }

    void effectsMatchQtActions()
    {
        // DropEffect values and Qt drop actions convert both ways, bit for bit.
        QCOMPARE(ToDropActions(DropEffect::All), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
        QCOMPARE(FromDropActions(Qt::CopyAction | Qt::LinkAction),
                 DropEffect::Copy | DropEffect::Link);
    }

    void allowedEffectsComeFromTheItems()
    {
        TestDir dir;
        dir.createFiles({"locked/a", "free/b"});
        QMimeData foreign;
        foreign.setData(ClipboardFormats::uriList, "file:///x\r\n");
        // Data that carries no id lists gives every effect.
        QCOMPARE(AllowedEffects(&foreign), DropEffect::All);
        // Builds id-list data for one file: the parent is the folder's absolute list and the item
        // is the last id of the file's own list.
        const auto idListData = [&](const QString& folder, const QString& name) {
            PItemIDList parent = nullptr;
            PItemIDList item = nullptr;
            SHGetDesktopFolder()->ParseDisplayName(dir.path(folder), parent);
            SHGetDesktopFolder()->ParseDisplayName(dir.path(folder + "/" + name), item);
            const IdListPtr parentOwner(parent);
            const IdListPtr itemOwner(item);
            auto mime = std::make_unique<QMimeData>();
            mime->setData(ClipboardFormats::shellIdListArray,
                          BuildIdListArray(parent, {LastId(item)}));
            return mime;
        };
        QCOMPARE(AllowedEffects(idListData("free", "b").get()), DropEffect::All);
        // Folder permissions do not limit root, so the locked case is skipped when running as
        // root.
        if (::geteuid() == 0)
            QSKIP("root may move items out of any folder");
        // Without write permission on the folder, its items cannot be moved out, so only Copy and
        // Link remain.
        QFile::setPermissions(dir.path("locked"), QFile::ReadOwner | QFile::ExeOwner);
        QCOMPARE(AllowedEffects(idListData("locked", "a").get()),
                 DropEffect::Copy | DropEffect::Link);
        // Write permission is given back so the temporary folder can be removed afterwards.
        QFile::setPermissions(dir.path("locked"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void sameVolume()
    {
        TestDir dir;
        dir.createFiles({"a"});
        QVERIFY(OnSameVolume({QFile::encodeName(dir.path("a"))}, QFile::encodeName(dir.path())));
        // An empty list and a path that does not exist both answer false.
        QVERIFY(!OnSameVolume({}, QFile::encodeName(dir.path())));
        QVERIFY(
            !OnSameVolume({QFile::encodeName(dir.path("gone"))}, QFile::encodeName(dir.path())));
    }
};

TARNWICK_TEST_MAIN(TestDropEffects)
#include "tst_dropeffects.moc"
