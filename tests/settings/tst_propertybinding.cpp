/*
 * Checks how a TPSetting bound to a dotted path finds its target from a form, through child
 * objects and Qt properties. It covers reading each supported property type as text with a value
 * kind, converting values written through the typed setters, and keeping the setting's own value
 * when a path does not bind. Font paths reach into the widget's QFont and palette. Before each
 * test, init builds a form "frmTest" that owns a Bindable "Thing" and a plain object "Other".
 * Cleanup deletes the form, and both children go with it.
 */
#include "TestMain.h"
#include "settings/TPSetting.h"

#include <QWidget>

// A control with one property of each bound type.
class Bindable : public QObject
{
    Q_OBJECT
public:
    // Q_ENUM gives the meta-object the key names, which is how the mode property reads back as
    // "ModeSecond" rather than as a number.
    enum Mode { ModeFirst, ModeSecond };
    Q_ENUM(Mode)
    enum Option { OptNone = 0, OptA = 1, OptB = 2, OptC = 4, OptAll = 7 };
    // Registered as flags, so the default OptA | OptC reads back as its names joined with commas,
    // "OptA,OptC".
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)

    Q_PROPERTY(int count MEMBER m_count)
    Q_PROPERTY(double ratio MEMBER m_ratio)
    Q_PROPERTY(bool active MEMBER m_active)
    Q_PROPERTY(Mode mode MEMBER m_mode)
    Q_PROPERTY(Options options READ options WRITE setOptions)
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QStringList lines MEMBER m_lines)
    Q_PROPERTY(QVariant any MEMBER m_any)
    Q_PROPERTY(QChar letter MEMBER m_letter)
    Q_PROPERTY(QObject* buddy MEMBER m_buddy)
    Q_PROPERTY(QRect area MEMBER m_area)

    int m_count = 3;
    double m_ratio = 0.5;
    bool m_active = true;
    Mode m_mode = ModeSecond;
    Options m_options = Options(OptA | OptC);
    QString m_text = "hello";
    QStringList m_lines{"one", "two words"};
    QVariant m_any = 12;
    // Read as an integer character code: 'A' gives 65, and writing 66 sets 'B'.
    QChar m_letter = u'A';
    // init points this at "Other"; an object property reads and is written as the target's object
    // name.
    QObject* m_buddy = nullptr;
    // QRect is the type the tests treat as unbindable, so a path to it keeps the setting's own
    // value.
    QRect m_area{1, 2, 3, 4};

    // A setter that reads its own setting back, as some controls do.
    TPSetting* echo = nullptr;
    // Counts setter calls, so a test can check that reading the setting from inside setText does
    // not set the property a second time.
    int setTextCalls = 0;
    Options options() const { return m_options; }
    void setOptions(Options options) { m_options = options; }
    QString text() const { return m_text; }
    void setText(const QString& text)
    {
        ++setTextCalls;
        m_text = text;
        if (echo) {
            echo->AsString();
        }
    }
};

// Settings bound to Qt properties: reading each type, writing it back, fonts and paths.
class TestPropertyBinding : public QObject
{
    Q_OBJECT
    QWidget* form = nullptr;
    Bindable* thing = nullptr;

private slots:
    void init()
    {
        form = new QWidget;
        form->setObjectName("frmTest");
        thing = new Bindable;
        // Parenting to the form is what lets a path such as "frmTest.Thing.count" find the object
        // by name below the form; a path may also start at the child, as "Thing.ratio" does.
        thing->setParent(form);
        thing->setObjectName("Thing");
        auto* other = new QObject(form);
        other->setObjectName("Other");
        thing->m_buddy = other;
    }
    void cleanup() { delete form; }

    void readsProperties_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << "frmTest.Thing.count" << int(pvkInteger) << "3";
        // Form, object and property names match in any case.
        QTest::newRow("name case") << "FRMTEST.thing.COUNT" << int(pvkInteger) << "3";
        QTest::newRow("float") << "Thing.ratio" << int(pvkFloat) << "0.5";
        // A boolean reads as string kind with the text "True", not as a boolean kind.
        QTest::newRow("boolean") << "Thing.active" << int(pvkString) << "True";
        QTest::newRow("enumeration") << "Thing.mode" << int(pvkString) << "ModeSecond";
        QTest::newRow("set") << "Thing.options" << int(pvkString) << "OptA,OptC";
        QTest::newRow("string") << "Thing.text" << int(pvkString) << "hello";
        // List items are joined with commas, and an item containing a space is quoted.
        QTest::newRow("string list") << "Thing.lines" << int(pvkStrings) << "one,\"two words\"";
        QTest::newRow("variant") << "Thing.any" << int(pvkVariant) << "12";
        QTest::newRow("character") << "Thing.letter" << int(pvkInteger) << "65";
        QTest::newRow("component") << "Thing.buddy" << int(pvkString) << "Other";
        // A path can continue through an object-valued property to a property of that object.
        QTest::newRow("through component") << "Thing.buddy.objectName" << int(pvkString) << "Other";
        QTest::newRow("form property") << "frmTest.enabled" << int(pvkString) << "True";
    }
    void readsProperties()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(QString, text);
        // The second initializer member is the bound path, and the form is the object the path
        // starts from.
        TPSetting setting(form, {{}, path, {}, false});
        QCOMPARE(setting.AsString(), text);
        QCOMPARE(int(setting.value().kind), kind);
    }

    void unboundPathsKeepTheValue_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("unknown property") << "Thing.nothing";
        QTest::newRow("unknown component") << "Nobody.count";
        QTest::newRow("unsupported type") << "Thing.area";
        QTest::newRow("ends at component") << "frmTest.Thing";
        QTest::newRow("below a value") << "Thing.count.more";
    }
    void unboundPathsKeepTheValue()
    {
        QFETCH(QString, path);
        TPSetting setting(form, {{}, path, {}, false});
        // When the path does not bind, the written text stays in the setting itself and reads back
        // unchanged.
        setting.setAsString("mine");
        QCOMPARE(setting.AsString(), QString("mine"));
    }

    void writesProperties()
    {
        TPSetting count(form, {{}, "Thing.count", {}, false});
        // Text is parsed as a number and truncated: "12.9" stores 12, and -4.7 stores -4, so
        // truncation is toward zero.
        count.setAsString("12.9");
        QCOMPARE(thing->m_count, 12);
        count.setAsFloat(-4.7);
        QCOMPARE(thing->m_count, -4);
        // Non-numeric text, and a boolean, leave an int property at its last value of -4.
        count.setAsString("abc");
        QCOMPARE(thing->m_count, -4);
        count.setAsBoolean(true);
        QCOMPARE(thing->m_count, -4);

        TPSetting ratio(form, {{}, "Thing.ratio", {}, false});
        ratio.setAsInteger(2);
        QCOMPARE(thing->m_ratio, 2.0);

        TPSetting active(form, {{}, "Thing.active", {}, false});
        active.setAsBoolean(false);
        QCOMPARE(thing->m_active, false);
        // Boolean text matches in any case, and unrecognised text such as "maybe" leaves the
        // property as it was.
        active.setAsString("TRUE");
        QCOMPARE(thing->m_active, true);
        active.setAsString("maybe");
        QCOMPARE(thing->m_active, true);

        TPSetting mode(form, {{}, "Thing.mode", {}, false});
        mode.setAsString("ModeFirst");
        QCOMPARE(thing->m_mode, Bindable::ModeFirst);
        mode.setAsString("NoSuchMode");
        QCOMPARE(thing->m_mode, Bindable::ModeFirst);

        TPSetting options(form, {{}, "Thing.options", {}, false});
        // Unknown flag names are dropped and known ones kept, so only OptB is set; empty text then
        // clears every flag.
        options.setAsString("OptB,unknown");
        QCOMPARE(thing->m_options, Bindable::Options(Bindable::OptB));
        options.setAsString("");
        QCOMPARE(thing->m_options, Bindable::Options());
        // An integer is not taken for a flags property even though 7 equals OptAll, so the set
        // stays empty.
        options.setAsInteger(7);
        QCOMPARE(thing->m_options, Bindable::Options());

        TPSetting lines(form, {{}, "Thing.lines", {}, false});
        lines.setAsStrings({"a b", "c"});
        QCOMPARE(thing->m_lines, (QStringList{"a b", "c"}));

        TPSetting any(form, {{}, "Thing.any", {}, false});
        any.setAsVariant(QString("x"));
        QCOMPARE(thing->m_any, QVariant(QString("x")));

        TPSetting letter(form, {{}, "Thing.letter", {}, false});
        letter.setAsInteger(66);
        QCOMPARE(thing->m_letter, QChar(u'B'));

        TPSetting buddy(form, {{}, "Thing.buddy", {}, false});
        // Text is looked up as an object name: "Thing" points buddy at thing itself, an unknown
        // name leaves it alone, and empty text sets it to null.
        buddy.setAsString("Thing");
        QCOMPARE(thing->m_buddy, thing);
        buddy.setAsString("Nobody");
        QCOMPARE(thing->m_buddy, thing);
        buddy.setAsString("");
        QCOMPARE(thing->m_buddy, nullptr);
    }

    void setterReadingBackDoesNotRecurse()
    {
        TPSetting text(form, {{}, "Thing.text", {}, false});
        // The setter reads this setting back from inside setAsString; the test expects one setText
        // call and the new text afterwards.
        thing->echo = &text;
        text.setAsString("new");
        QCOMPARE(thing->setTextCalls, 1);
        QCOMPARE(text.AsString(), QString("new"));
    }

    void changedSinceLoad()
    {
        TPSetting text(form, {{}, "Thing.text", {}, false});
        text.captureLoadValue();
        QVERIFY(!text.changedSinceLoad());
        // Changing the field directly, not through the setting, still counts as a change, so the
        // check compares against the live property.
        thing->m_text = "other";
        QVERIFY(text.changedSinceLoad());
        // A named setting with no path and no captured load value reports a change.
        TPSetting named(form, {"Named", {}, {}, false});
        QVERIFY(named.changedSinceLoad());
    }

    void fontStyle_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("strikeOut");
        QTest::newRow("bold italic") << "fsBold,fsItalic" << true << true << false << false;
        QTest::newRow("unknown name ignored")
            << "fsBold,unknown" << true << false << false << false;
        QTest::newRow("empty set") << "" << false << false << false << false;
        QTest::newRow("all, spaced")
            << "fsStrikeOut, fsUnderline,fsItalic,fsBold" << true << true << true << true;
    }
    void fontStyle()
    {
        QFETCH(QString, stored);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        QFETCH(bool, strikeOut);
        QFont start = form->font();
        // Underline is switched on first, so rows without fsUnderline show that writing the style
        // replaces the whole set instead of adding to it.
        start.setUnderline(true);
        form->setFont(start);
        TPSetting style(form, {{}, "frmTest.Font.Style", {}, false});
        style.setAsString(stored);
        QCOMPARE(form->font().bold(), bold);
        QCOMPARE(form->font().italic(), italic);
        QCOMPARE(form->font().underline(), underline);
        QCOMPARE(form->font().strikeOut(), strikeOut);
        // The expected text lists set styles in the fixed order Bold, Italic, Underline,
        // StrikeOut, whatever order was written; an empty set reads "".
        QStringList expected;
        for (const auto& [on, name] : {std::pair{bold, "fsBold"},
                                       {italic, "fsItalic"},
                                       {underline, "fsUnderline"},
                                       {strikeOut, "fsStrikeOut"}}) {
            if (on) {
                expected.append(name);
            }
        }
        QCOMPARE(style.AsString(), expected.join(","));
    }

    void fontParts()
    {
        QFont font("DejaVu Sans");
        font.setPointSize(12);
        form->setFont(font);
        const int dpi = form->logicalDpiY();
        TPSetting name(form, {{}, "frmTest.Font.Name", {}, false});
        TPSetting size(form, {{}, "frmTest.Font.Size", {}, false});
        TPSetting height(form, {{}, "frmTest.Font.Height", {}, false});
        TPSetting pitch(form, {{}, "frmTest.Font.Pitch", {}, false});
        TPSetting charset(form, {{}, "frmTest.Font.Charset", {}, false});
        TPSetting color(form, {{}, "frmTest.Font.Color", {}, false});
        QCOMPARE(name.AsString(), QString("DejaVu Sans"));
        QCOMPARE(size.AsInteger(), 12);
        // Height is the negative pixel height from the form's logical dpi: 12 points at 96 dpi
        // gives -round(12 * 96 / 72) = -16.
        QCOMPARE(height.AsInteger(), -qRound(12.0 * dpi / 72));
        QCOMPARE(pitch.AsString(), QString("fpDefault"));
        QCOMPARE(charset.AsInteger(), 1);

        size.setAsInteger(9);
        QCOMPARE(form->font().pointSize(), 9);
        // Writing a height sets the point size: at 96 dpi, -round(20 * 96 / 72) = -27, which reads
        // back as size 20.
        height.setAsInteger(-qRound(20.0 * dpi / 72));
        QCOMPARE(size.AsInteger(), 20);
        name.setAsString("Liberation Mono");
        QCOMPARE(form->font().family(), QString("Liberation Mono"));
        pitch.setAsString("fpFixed");
        QCOMPARE(pitch.AsString(), QString("fpFixed"));
        pitch.setAsString("fpVariable");
        QCOMPARE(pitch.AsString(), QString("fpVariable"));
        pitch.setAsString("fpDefault");
        QCOMPARE(pitch.AsString(), QString("fpDefault"));
        // Writing charset 0 is not kept; the value still reads 1.
        charset.setAsInteger(0);
        QCOMPARE(charset.AsInteger(), 1);

        // The lowest byte is red and the third is blue, so 0x00336699 gives red 0x99, green 0x66
        // and blue 0x33 for both Text and WindowText, and reads back as the same integer.
        color.setAsInteger(0x00336699);
        QCOMPARE(form->palette().color(QPalette::Text), QColor(0x99, 0x66, 0x33));
        QCOMPARE(form->palette().color(QPalette::WindowText), QColor(0x99, 0x66, 0x33));
        QCOMPARE(color.AsInteger(), 0x00336699);
        // After this write, the Text colour matches the application palette for the form instead
        // of an explicit colour.
        color.setAsInteger(qint32(0x80000008));
        QCOMPARE(form->palette().color(QPalette::Text),
                 QApplication::palette(form).color(QPalette::Text));
    }

    void defaultPitchKeepsTheFont()
    {
        QFont font("DejaVu Sans");
        font.setPointSize(11);
        form->setFont(font);
        const QFont before = form->font();
        TPSetting pitch(form, {{}, "frmTest.Font.Pitch", {}, false});
        pitch.setAsString("fpDefault");
        // Still the very same font, not an equal-looking one the font cache keeps apart.
        QVERIFY(form->font().isCopyOf(before));
        QCOMPARE(pitch.AsString(), QString("fpDefault"));

        // A pitch set before goes back to the default.
        pitch.setAsString("fpFixed");
        QVERIFY(form->font().fixedPitch());
        // Going back to fpDefault clears fixed pitch and its resolve bit, so the font no longer
        // counts pitch as explicitly set.
        pitch.setAsString("fpDefault");
        QVERIFY(!form->font().fixedPitch());
        QVERIFY(!(form->font().resolveMask() & QFont::FixedPitchResolved));
        QCOMPARE(pitch.AsString(), QString("fpDefault"));
    }
};

TARNWICK_TEST_MAIN(TestPropertyBinding)
#include "tst_propertybinding.moc"
