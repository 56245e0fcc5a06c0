/*
 * Tests RegistryHive, an in-memory tree of keys that hold typed values, and its text form written
 * by toText and read by parse. Tests build hives through createKey and setValue, then check the
 * export text byte for byte and check that parsing it gives back an equal hive. Others cover how
 * names compare, how paths are normalised, which names are refused and which damaged texts parse
 * rejects with an error.
 */
#include "TestMain.h"
#include "platform/RegistryHive.h"

// The in-memory hive and its export text format.
class TestRegistryHive : public QObject
{
    Q_OBJECT
private slots:
    void writesExportText()
    {
        RegistryHive hive;
        // createKey makes every missing ancestor, and the export writes a section for each one.
        QVERIFY(hive.createKey("Software\\Tarnwick\\frmMain"));
        QVERIFY(hive.setValue("Software\\Tarnwick\\frmMain", "Path",
                              RegistryValue::text("C:\\a \"b\"")));
        QVERIFY(hive.setValue("Software\\Tarnwick\\frmMain", "Left", RegistryValue::dword(10)));
        QVERIFY(hive.setValue("Software\\Tarnwick\\frmMain", "MainForm",
                              RegistryValue::binary(QByteArray::fromHex("0400000001"))));
        QVERIFY(hive.setValue("Software\\Tarnwick\\frmMain", "",
                              RegistryValue::text("%HOME%", REG_EXPAND_SZ)));
        // Each section ends with a blank line, and values come in the order they were set.
        // Backslashes and quotes in text are escaped with a backslash, 10 becomes 0000000a, and
        // binary is comma-separated hex. The empty name is written @, and "%HOME%" becomes six
        // UTF-16LE units plus a two-byte terminator, 14 bytes.
        const QByteArray expected = "Windows Registry Editor Version 5.00\n\n"
                                    "[Software]\n\n"
                                    "[Software\\Tarnwick]\n\n"
                                    "[Software\\Tarnwick\\frmMain]\n"
                                    "\"Path\"=\"C:\\\\a \\\"b\\\"\"\n"
                                    "\"Left\"=dword:0000000a\n"
                                    "\"MainForm\"=hex:04,00,00,00,01\n"
                                    "@=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00\n\n";
        QCOMPARE(hive.toText(), expected);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("type");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("plain text") << "Name" << quint32(REG_SZ) << QByteArray("Arial");
        // Both the name and the data need escaping.
        QTest::newRow("escapes") << "a\\b\"c" << quint32(REG_SZ) << QByteArray("x\\\"y\\\\");
        QTest::newRow("empty text") << "Style" << quint32(REG_SZ) << QByteArray();
        QTest::newRow("control character")
            << "UserTool1" << quint32(REG_SZ) << QByteArray("Edit\bnano\n\r");
        QTest::newRow("non-ASCII")
            << QString::fromUtf8("Größe") << quint32(REG_SZ) << QString::fromUtf8("€ 😀").toUtf8();
        QTest::newRow("dword") << "Top" << quint32(REG_DWORD) << QByteArray::fromHex("ffffffff");
        QTest::newRow("binary") << "Font" << quint32(REG_BINARY) << QByteArray::fromHex("00ff10");
        QTest::newRow("empty binary") << "E" << quint32(REG_BINARY) << QByteArray();
        // 200 bytes are more than one line holds, so the parser must join continuation lines.
        QTest::newRow("long binary wraps")
            << "Long" << quint32(REG_BINARY) << QByteArray(200, '\x5a');
        QTest::newRow("expand") << "Exp" << quint32(REG_EXPAND_SZ) << QByteArray("%PATH%;x");
        QTest::newRow("default value") << "" << quint32(REG_SZ) << QByteArray("dflt");
        // Type 11 has no named constant here; its raw bytes must survive unchanged.
        QTest::newRow("other type")
            << "Q" << quint32(11) << QByteArray::fromHex("0102030405060708");
        // A one-byte dword comes back as one byte, not padded to four.
        QTest::newRow("short dword") << "D" << quint32(REG_DWORD) << QByteArray::fromHex("01");
    }
    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(quint32, type);
        QFETCH(QByteArray, data);
        RegistryHive hive;
        QVERIFY(hive.createKey("A\\B"));
        QVERIFY(hive.setValue("A\\B", name, {type, data}));
        const std::optional<RegistryHive> back = RegistryHive::parse(hive.toText());
        QVERIFY(back);
        QCOMPARE(back->value("A\\B", name),
                 std::optional<RegistryValue>(RegistryValue{type, data}));
        // Equality covers the whole hive, not only the one value.
        QVERIFY(*back == hive);
    }

    void namesIgnoreAsciiCase()
    {
        RegistryHive hive;
        QVERIFY(hive.createKey("Software\\Tarnwick"));
        QVERIFY(hive.hasKey("SOFTWARE\\tarnwick"));
        QVERIFY(hive.createKey("software\\TARNWICK\\frmMain"));
        // subKeys keeps the spelling given to the first createKey.
        QCOMPARE(hive.subKeys("Software"), QStringList{"Tarnwick"});
        QCOMPARE(hive.subKeys("software\\tarnwick"), QStringList{"frmMain"});
        QVERIFY(hive.setValue("Software\\Tarnwick", "Value", RegistryValue::dword(1)));
        QVERIFY(hive.setValue("software\\tarnwick", "VALUE", RegistryValue::dword(2)));
        // The second setValue replaces the value but keeps the first spelling of its name.
        QCOMPARE(hive.valueNames("Software\\Tarnwick"), QStringList{"Value"});
        QCOMPARE(hive.value("Software\\Tarnwick", "value"), RegistryValue::dword(2));
        // Only ASCII letters fold.
        QVERIFY(
            hive.setValue("Software\\Tarnwick", QString::fromUtf8("é"), RegistryValue::dword(3)));
        // é and É are different names.
        QVERIFY(!hive.value("Software\\Tarnwick", QString::fromUtf8("É")));
        QVERIFY(hive.deleteValue("SOFTWARE\\Tarnwick", "vAlUe"));
        QVERIFY(!hive.value("Software\\Tarnwick", "Value"));
    }

    void lookupNormalisesPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isKey");
        QTest::addColumn<bool>("holdsValue");
        QTest::newRow("as created") << "Software\\Tarnwick" << true << true;
        QTest::newRow("other case") << "SOFTWARE\\tarnwick" << true << true;
        QTest::newRow("leading separator") << "\\Software\\Tarnwick" << true << true;
        QTest::newRow("trailing separator") << "Software\\Tarnwick\\" << true << true;
        QTest::newRow("doubled separator") << "Software\\\\Tarnwick" << true << true;
        // The parent exists as a created ancestor but holds no value.
        QTest::newRow("parent") << "Software" << true << false;
        // A name that only starts with the key's name is a different key.
        QTest::newRow("longer name") << "Software\\Tarnwick2" << false << false;
        // A leading dash is a deletion mark, not part of a name.
        QTest::newRow("deletion mark") << "-Software\\Tarnwick" << false << false;
        QTest::newRow("control character") << "Software\\Tarn\nwick" << false << false;
        // Nothing is left once separators are dropped, so no key matches.
        QTest::newRow("separators only") << "\\\\" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void lookupNormalisesPaths()
    {
        QFETCH(QString, path);
        QFETCH(bool, isKey);
        QFETCH(bool, holdsValue);
        RegistryHive hive;
        QVERIFY(hive.createKey("Software\\Tarnwick"));
        QVERIFY(hive.setValue("Software\\Tarnwick", "Name", RegistryValue::dword(7)));
        QCOMPARE(hive.hasKey(path), isKey);
        QCOMPARE(hive.value(path, "NAME").has_value(), holdsValue);
    }

    void deleteKeyRefusesSubkeys()
    {
        RegistryHive hive;
        QVERIFY(hive.createKey("A\\B\\C"));
        QVERIFY(hive.createKey("A\\Bx"));
        // A non-recursive delete refuses while subkeys exist and leaves the tree intact.
        QVERIFY(!hive.deleteKey("A\\B", false));
        QVERIFY(hive.hasKey("A\\B\\C"));
        QVERIFY(hive.deleteKey("a\\b", true));
        QVERIFY(!hive.hasKey("A\\B"));
        QVERIFY(!hive.hasKey("A\\B\\C"));
        // A\Bx shares a text prefix with A\B, but as a separate key it survives the recursive
        // delete.
        QVERIFY(hive.hasKey("A\\Bx"));
        QVERIFY(hive.deleteKey("A\\Bx", false));
        // The second delete fails because the key is already gone.
        QVERIFY(!hive.deleteKey("A\\Bx", false));
    }

    void refusesNamesTheTextCannotHold()
    {
        RegistryHive hive;
        QVERIFY(!hive.createKey("A\nB"));
        QVERIFY(!hive.createKey("-A"));
        // Names that the text couldn't carry back are refused: an embedded newline, a leading dash
        // and an empty name.
        QVERIFY(!hive.createKey(""));
        QVERIFY(hive.createKey("A"));
        QVERIFY(!hive.setValue("A", "x\ny", RegistryValue::dword(1)));
        // setValue doesn't create a missing key.
        QVERIFY(!hive.setValue("Missing", "x", RegistryValue::dword(1)));
    }

    void parsesExportText()
    {
        // The text has a UTF-8 byte order mark, CRLF line ends, a comment line, a value continued
        // onto an indented line, an @ default, hex(1) text and an uppercase dword.
        const QByteArray text = "\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n\r\n"
                                "; a comment\r\n"
                                "[HKEY\\Long]\r\n"
                                "\"Bin\"=hex:01,02,\\\r\n"
                                "  03\r\n"
                                "@=\"default\"\r\n"
                                "\"Sz\"=hex(1):41,00,42,00,00,00\r\n"
                                "\"D\"=dword:7FFFFFFF\r\n";
        QString error;
        const std::optional<RegistryHive> hive = RegistryHive::parse(text, &error);
        QVERIFY2(hive, qPrintable(error));
        QCOMPARE(hive->value("hkey\\long", "bin"),
                 RegistryValue::binary(QByteArray::fromHex("010203")));
        QCOMPARE(hive->value("HKEY\\Long", ""), RegistryValue::text("default"));
        // hex(1) bytes decode as UTF-16LE with the terminator dropped: "AB".
        QCOMPARE(hive->value("HKEY\\Long", "Sz"), RegistryValue::text("AB"));
        QCOMPARE(hive->value("HKEY\\Long", "D"), RegistryValue::dword(0x7fffffff));
        // HKEY never has its own section but exists as the parent.
        QVERIFY(hive->hasKey("HKEY"));
    }

    void rejectsDamagedText_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray head = "Windows Registry Editor Version 5.00\n";
        QTest::newRow("no header") << QByteArray("[A]\n\"x\"=\"y\"\n");
        // The explicit length 10 keeps the leading zero bytes in the data.
        QTest::newRow("binary junk") << QByteArray("\x00\x01\x02garbage", 10);
        QTest::newRow("value outside key") << head + "\"x\"=\"y\"\n";
        QTest::newRow("unterminated key") << head + "[A\n";
        QTest::newRow("unterminated text") << head + "[A]\n\"x\"=\"y\n";
        QTest::newRow("unknown escape") << head + "[A]\n\"x\"=\"a\\nb\"\n";
        QTest::newRow("text after quote") << head + "[A]\n\"x\"=\"y\"z\n";
        // Nine hex digits don't fit in 32 bits.
        QTest::newRow("bad dword") << head + "[A]\n\"x\"=dword:123456789\n";
        QTest::newRow("bad hex") << head + "[A]\n\"x\"=hex:0g\n";
        // A single byte can't be UTF-16.
        QTest::newRow("odd UTF-16") << head + "[A]\n\"x\"=hex(1):41\n";
        QTest::newRow("missing equals") << head + "[A]\n\"x\" \"y\"\n";
        // Deletion entries are refused, not applied.
        QTest::newRow("key deletion") << head + "[-A]\n";
        QTest::newRow("value deletion") << head + "[A]\n\"x\"=-\n";
        // The continuation has no following line.
        QTest::newRow("truncated save") << head + "[A]\n\"x\"=hex:01,02,\\\n";
    }
    void rejectsDamagedText()
    {
        QFETCH(QByteArray, text);
        QString error;
        QVERIFY(!RegistryHive::parse(text, &error));
        // Every failure carries an error text.
        QVERIFY(!error.isEmpty());
    }

    void emptyTextIsEmptyHive()
    {
        // Empty input parses to an empty hive, while the "no header" row fails because content
        // follows.
        const std::optional<RegistryHive> hive = RegistryHive::parse("");
        QVERIFY(hive);
        QVERIFY(hive->subKeys("").isEmpty());
    }
};

TARNWICK_TEST_MAIN_CORE(TestRegistryHive)
#include "tst_registryhive.moc"
