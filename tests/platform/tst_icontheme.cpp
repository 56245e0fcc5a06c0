/*
 * Checks ChooseIconTheme against fake themes: each installed name gets a folder with a minimal
 * index.theme, the theme search path points there, the session theme is set, and the theme left
 * set afterwards is compared with the row. The rows show that an empty or hicolor-only session
 * theme is replaced, that Adwaita wins over other installed themes, that another complete theme is
 * taken otherwise, that the session's own non-hicolor theme is kept, and that hicolor stays when
 * nothing else is installed.
 */
#include "TestDir.h"
#include "TestMain.h"
#include "platform/IconTheme.h"

#include <QIcon>

class TestIconTheme : public QObject
{
    Q_OBJECT

private slots:
    void chooseIconTheme_data()
    {
        QTest::addColumn<QString>("sessionTheme");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("no theme, Adwaita installed")
            << "" << QStringList{"hicolor", "Adwaita"} << "Adwaita";
        QTest::newRow("hicolor only named")
            << "hicolor" << QStringList{"hicolor", "breeze", "Adwaita"} << "Adwaita";
        QTest::newRow("another complete theme")
            << "hicolor" << QStringList{"hicolor", "breeze"} << "breeze";
        QTest::newRow("the session's own theme stays")
            << "Papirus" << QStringList{"Papirus", "Adwaita"} << "Papirus";
        QTest::newRow("nothing better installed")
            << "hicolor" << QStringList{"hicolor"} << "hicolor";
    }

    void chooseIconTheme()
    {
        QFETCH(QString, sessionTheme);
        QFETCH(QStringList, installed);
        QFETCH(QString, chosen);
        TestDir icons;
        for (const QString& theme : installed)
            icons.createFile(theme + "/index.theme", "[Icon Theme]\nName=" + theme.toUtf8() + "\n");
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeBefore = QIcon::themeName();
        // Search paths and theme name are process-wide, so they are saved above and restored
        // before the comparison; a failing QCOMPARE returns at once and would otherwise leave them
        // changed.
        QIcon::setThemeSearchPaths({icons.path()});
        QIcon::setThemeName(sessionTheme);
        ChooseIconTheme();
        const QString result = QIcon::themeName();
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(themeBefore);
        QCOMPARE(result, chosen);
    }
};

TARNWICK_TEST_MAIN(TestIconTheme)
#include "tst_icontheme.moc"
