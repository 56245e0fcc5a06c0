/*
 * Exercises TPSetting values with no registry behind them; every setting here is built with
 * nullptr as its first argument. The tests cover conversions between value kinds, the ten-byte
 * extended float codec, comma text, unique names, and the scrambled and binary storage encodings.
 * settingOfKind and callGetter form a grid: the first builds a setting holding one value kind, and
 * the second reads it through one of five accessors and flattens the result to text. That lets
 * getterTable compare both converted values and exception messages in a single column. The
 * encoding tests build values the same way and require each encoder and decoder pair to
 * round-trip, comparing the decoded value with sameAs.
 */
#include "TestMain.h"
#include "settings/CommaText.h"
#include "settings/ExtendedFloat.h"
#include "settings/Scramble.h"
#include "settings/SettingExceptions.h"
#include "settings/SettingStorage.h"
#include "settings/TPSetting.h"

#include <cmath>
#include <limits>

namespace {
// Picks the getter that callGetter uses. The values travel through the accessor column as plain
// ints, and anything past Boolean falls to the variant branch.
enum Accessor { String, Integer, Float, Boolean, Variant };

// Sets a fresh unbound setting through the accessor of the given kind.
TPSetting settingOfKind(int kind)
{
    // A fresh setting holds kind pvkNone, and the default branch leaves it that way. The none rows
    // of getterTable expect kind 0 back, so pvkNone must be 0.
    TPSetting setting(nullptr, {"S", {}, {}, false});
    switch (kind) {
    case pvkString:
        setting.setAsString("12.9");
        break;
    case pvkInteger:
        setting.setAsInteger(-7);
        break;
    case pvkFloat:
        setting.setAsFloat(-2.5);
        break;
    case pvkBoolean:
        setting.setAsBoolean(true);
        break;
    case pvkDateTime:
        // The date-time that dateTimeNumber maps to 2.5, which is the number the date-time rows of
        // getterTable expect.
        setting.setAsDateTime(QDateTime(QDate(1900, 1, 1), QTime(12, 0)));
        break;
    case pvkVariant:
        // The exact spelling True is the only text that AsBoolean reads as true (see
        // textConversions).
        setting.setAsVariant(QVariant(QString("True")));
        break;
    case pvkStrings:
        // The blank in "b c" forces quoting when the list is joined, so the string form becomes
        // a,"b c".
        setting.setAsStrings({"a", "b c"});
        break;
    default:
        break;
    }
    return setting;
}

// Reads the setting through one accessor and renders the result as text. The variant branch
// prefixes the Qt type name, so an integer -7 shows as int:-7 and an empty setting shows as
// QString: with no text after the colon.
QString callGetter(TPSetting& setting, int accessor)
{
    switch (accessor) {
    case String:
        return setting.AsString();
    case Integer:
        return QString::number(setting.AsInteger());
    case Float:
        return QString::number(setting.AsFloat());
    case Boolean:
        return setting.AsBoolean() ? "true" : "false";
    default: {
        const QVariant v = setting.AsVariant();
        return QString(v.metaType().name()) + ":" + v.toString();
    }
    }
}
} // namespace

// Setting values without a registry: conversions, extended floats, comma text, scrambling.
class TestSettingValues : public QObject
{
    Q_OBJECT
private slots:
    // Pins the default locale to C, so any conversion that goes through QLocale sees a dot decimal
    // separator, as in 12.9 and -2.5.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void extendedFloatBytes_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("1.5") << 1.5 << QByteArray::fromHex("00000000000000c0ff3f");
        QTest::newRow("-0.1") << -0.1 << QByteArray::fromHex("00d0ccccccccccccfbbf");
        QTest::newRow("zero") << 0.0 << QByteArray(10, '\0');
        QTest::newRow("one") << 1.0 << QByteArray::fromHex("0000000000000080ff3f");
        QTest::newRow("1000") << 1000.0 << QByteArray::fromHex("00000000000000fa0840");
        QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min()
                                            << QByteArray::fromHex("0000000000000080cd3b");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity()
                                  << QByteArray::fromHex("0000000000000080ff7f");
    }
    // Each row is checked in both directions: the encoder must produce exactly the listed ten
    // bytes, and decoding those bytes must return the identical double. This includes the smallest
    // subnormal and infinity.
    void extendedFloatBytes()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, bytes);
        QCOMPARE(ExtendedFromDouble(value).toHex(), bytes.toHex());
        QCOMPARE(DoubleFromExtended(bytes), value);
    }

    void extendedFloatReadsWiderValues()
    {
        // 0.1 as a full 64-bit mantissa rounds to the nearest double.
        QCOMPARE(DoubleFromExtended(QByteArray::fromHex("cdccccccccccccccfb3f")), 0.1);
        // The decoded value must keep its sign bit, so a negative zero must not come back as
        // positive zero.
        QVERIFY(std::signbit(DoubleFromExtended(QByteArray::fromHex("00000000000000000080"))));
        // This pattern is not any double's encoding, yet it must still decode to NaN rather than
        // to a number.
        QVERIFY(std::isnan(DoubleFromExtended(QByteArray::fromHex("00000000000000c0ff7f"))));
        // NaN has no row in the byte table because NaN never compares equal. Only its survival
        // through a round trip is checked.
        QVERIFY(std::isnan(DoubleFromExtended(ExtendedFromDouble(std::nan("")))));
        // This pattern differs from the infinity row's bytes but must still read as infinity.
        QCOMPARE(DoubleFromExtended(QByteArray::fromHex("0000000000000080fe7f")),
                 std::numeric_limits<double>::infinity());
        // Input shorter than ten bytes decodes to 0.0 instead of failing.
        QCOMPARE(DoubleFromExtended(QByteArray::fromHex("0000")), 0.0);
    }

    void commaText_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringList{"a", "b"} << "a,b";
        QTest::newRow("blank quoted")
            << QStringList{"C:/My Files/x.txt", "y"} << "\"C:/My Files/x.txt\",y";
        QTest::newRow("quote doubled") << QStringList{"say \"hi\""} << "\"say \"\"hi\"\"\"";
        QTest::newRow("comma quoted") << QStringList{"a,b"} << "\"a,b\"";
        QTest::newRow("empty item") << QStringList{"a", "", "b"} << "a,,b";
        QTest::newRow("one empty item") << QStringList{""} << "\"\"";
        QTest::newRow("no items") << QStringList{} << "";
        QTest::newRow("trailing empty") << QStringList{"a", ""} << "a,";
    }
    // Join and split must be exact inverses on every row. That is why a single empty item joins to
    // a pair of quotes: unquoted it would be the empty string, which splits to no items at all.
    void commaText()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QCOMPARE(CommaTextJoin(items), text);
        QCOMPARE(CommaTextSplit(text), items);
    }

    void commaTextSplitsAtBlanks()
    {
        // Unquoted blanks separate items just as commas do. Leading blanks, and the blank before
        // the comma, produce no empty items.
        QCOMPARE(CommaTextSplit("  a b , c"), (QStringList{"a", "b", "c"}));
        // An embedded NUL character also separates items.
        QCOMPARE(CommaTextSplit(QString::fromLatin1("a\0b", 3)), (QStringList{"a", "b"}));
        // A quote that is never closed takes the rest of the text as the item.
        QCOMPARE(CommaTextSplit("\"open"), QStringList{"open"});
    }

    void getterTable_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("accessor");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none string") << 0 << int(String) << "";
        QTest::newRow("none integer") << 0 << int(Integer) << "0";
        QTest::newRow("none float") << 0 << int(Float) << "0";
        QTest::newRow("none boolean") << 0 << int(Boolean) << "false";
        QTest::newRow("none variant") << 0 << int(Variant) << "QString:";
        QTest::newRow("string integer") << 1 << int(Integer) << "12";
        QTest::newRow("string float") << 1 << int(Float) << "12.9";
        QTest::newRow("string boolean") << 1 << int(Boolean) << "false";
        QTest::newRow("string variant") << 1 << int(Variant) << "QString:12.9";
        QTest::newRow("integer string") << 2 << int(String) << "-7";
        QTest::newRow("integer float") << 2 << int(Float) << "-7";
        QTest::newRow("integer boolean") << 2 << int(Boolean) << "true";
        QTest::newRow("integer variant") << 2 << int(Variant) << "int:-7";
        QTest::newRow("float string") << 3 << int(String) << "-2.5";
        QTest::newRow("float integer") << 3 << int(Integer) << "-2";
        QTest::newRow("float boolean") << 3 << int(Boolean) << "true";
        QTest::newRow("float variant") << 3 << int(Variant) << "double:-2.5";
        QTest::newRow("boolean string") << 4 << int(String) << "True";
        QTest::newRow("boolean integer") << 4 << int(Integer) << "1";
        QTest::newRow("boolean float") << 4 << int(Float) << "1";
        QTest::newRow("boolean variant") << 4 << int(Variant) << "bool:true";
        QTest::newRow("date-time float") << 5 << int(Float) << "2.5";
        QTest::newRow("date-time variant") << 5 << int(Variant) << "double:2.5";
        QTest::newRow("date-time integer")
            << 5 << int(Integer) << "TPSetting.AsInteger cannot convert from TDateTime type";
        QTest::newRow("date-time boolean")
            << 5 << int(Boolean) << "TPSetting.AsBoolean cannot convert from TDateTime type";
        QTest::newRow("variant boolean") << 6 << int(Boolean) << "true";
        QTest::newRow("variant string") << 6 << int(String) << "True";
        QTest::newRow("strings string") << 7 << int(String) << "a,\"b c\"";
        QTest::newRow("strings variant") << 7 << int(Variant) << "QString:a,\"b c\"";
        QTest::newRow("strings integer")
            << 7 << int(Integer) << "TPSetting.AsInteger cannot convert from TStrings type";
        QTest::newRow("strings float")
            << 7 << int(Float) << "TPSetting.AsFloat cannot convert from TStrings type";
        QTest::newRow("strings boolean")
            << 7 << int(Boolean) << "TPSetting.AsBoolean cannot convert from TStrings type";
    }
    // Rows name a kind number and an accessor. Each expected value is either the converted text or
    // the exact exception message.
    void getterTable()
    {
        QFETCH(int, kind);
        QFETCH(int, accessor);
        QFETCH(QString, expected);
        TPSetting setting = settingOfKind(kind);
        // The kind is checked before reading, so each kind number in the table must equal the pvk
        // value that settingOfKind stores.
        QCOMPARE(int(setting.value().kind), kind);
        QString result;
        // Conversions that cannot be made throw EPSettingException. Its message becomes the
        // result, so failures are compared in the same column as values.
        try {
            result = callGetter(setting, accessor);
        } catch (const EPSettingException& error) {
            result = QString::fromUtf8(error.what());
        }
        QCOMPARE(result, expected);
    }

    void textConversions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");
        QTest::newRow("12.9") << "12.9" << 12 << false;
        QTest::newRow("-12.9") << "-12.9" << -12 << false;
        QTest::newRow("abc") << "abc" << 0 << false;
        QTest::newRow("true lower case") << "true" << 0 << false;
        QTest::newRow("True") << "True" << 0 << true;
        QTest::newRow("huge") << "1e20" << std::numeric_limits<qint32>::max() << false;
    }
    // Text turns into an integer by dropping the fraction toward zero: 12.9 gives 12 and -12.9
    // gives -12. Non-numeric text gives 0, and 1e20 clamps to the largest 32-bit value. Only the
    // exact case True reads as true.
    void textConversions()
    {
        QFETCH(QString, text);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        TPSetting setting(nullptr, {"S", {}, {}, false});
        setting.setAsString(text);
        QCOMPARE(setting.AsInteger(), integer);
        QCOMPARE(setting.AsBoolean(), boolean);
    }

    void dateTimeNumber()
    {
        const QDateTime noon(QDate(1900, 1, 1), QTime(12, 0));
        // Date-times count days from 1899-12-30, so 1900-01-01 is day 2 and noon adds 0.5, giving
        // 2.5.
        QCOMPARE(TPSetting::dateTimeNumber(noon), 2.5);
        QCOMPARE(TPSetting::dateTimeFromNumber(2.5), noon);
        // For a negative number the whole part picks the day (-1 is 1899-12-29). The fraction
        // still counts forward from that day's midnight, so .25 gives 06:00.
        QCOMPARE(TPSetting::dateTimeFromNumber(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
        TPSetting setting(nullptr, {"S", {}, {}, false});
        setting.setAsDateTime(noon);
        QCOMPARE(setting.AsDateTime(), noon);
    }

    void variantAndStrings()
    {
        TPSetting setting(nullptr, {"S", {}, {}, false});
        // setAsVariant keeps the variant kind rather than storing 42 as an integer, yet AsInteger
        // still converts it.
        setting.setAsVariant(42);
        QCOMPARE(int(setting.value().kind), int(pvkVariant));
        QCOMPARE(setting.AsInteger(), 42);
        try {
            // A variant list is refused with an exception carrying the message checked below.
            setting.setAsVariant(QVariantList{1, 2});
            QFAIL("variant array accepted");
        } catch (const EPSettingException& error) {
            QCOMPARE(QString(error.what()), "TPSetting.AsVariant cannot accept variant arrays");
        }
        QStringList list{"kept"};
        setting.setAsString("one");
        // For a string setting, AsStrings appends the text as one item and keeps what the caller's
        // list already held.
        setting.AsStrings(list);
        QCOMPARE(list, (QStringList{"kept", "one"}));
        setting.setAsStrings({"x", "y"});
        // For a strings setting, the caller's list is replaced by the stored items.
        setting.AsStrings(list);
        QCOMPARE(list, (QStringList{"x", "y"}));
        TPSetting empty(nullptr, {"E", {}, {}, false});
        // A setting that holds nothing leaves the caller's list untouched.
        empty.AsStrings(list);
        QCOMPARE(list, (QStringList{"x", "y"}));
    }

    void uniqueName()
    {
        // When the first field is empty, the name here comes from the second, with dots turned
        // into underscores.
        QCOMPARE(TPSetting(nullptr, {{}, "frmMain.Font.Charset", {}, false}).UniqueName(),
                 "frmMain_Font_Charset");
        QCOMPARE(TPSetting(nullptr, {"NumChildren", {}, {}, false}).UniqueName(), "NumChildren");
        // Each character that is neither an ASCII letter nor a digit becomes one underscore. Here
        // that covers ö, ß and the blank, so "Größe 1" becomes Gr__e_1.
        QCOMPARE(TPSetting(nullptr, {QString::fromUtf8("Größe 1"), {}, {}, false}).UniqueName(),
                 "Gr__e_1");
    }

    void scrambleArithmetic()
    {
        // Start byte 10, key "AB": sums 11 and 13, XORed with 'A' and 'B'.
        QCOMPARE(Scramble(QByteArray("\x01\x02"), "AB", 10).toHex(), QByteArray("0a4a4f"));
        // Unscramble reads the start byte from the first stored byte, so only the key is passed
        // in.
        QCOMPARE(Unscramble(QByteArray::fromHex("0a4a4f"), "AB"), QByteArray("\x01\x02"));
        // The running sum is kept modulo 255, so a byte 255 reads back as 0.
        QCOMPARE(Unscramble(Scramble(QByteArray("\xff"), "AB", 0), "AB"), QByteArray(1, '\0'));
    }

    void scrambledValues_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("payloadSize");
        // Payload size per kind. The text kinds read as 4 plus the length of their text: for
        // example 4 + 7 for the seven characters of a,"b c", and 4 + 4 for 12.9 or True.
        QTest::newRow("string") << int(pvkString) << 4 + 4;
        QTest::newRow("integer") << int(pvkInteger) << 4;
        QTest::newRow("float") << int(pvkFloat) << 10;
        QTest::newRow("boolean") << int(pvkBoolean) << 1;
        QTest::newRow("date-time") << int(pvkDateTime) << 10;
        QTest::newRow("variant") << int(pvkVariant) << 4 + 4;
        QTest::newRow("strings") << int(pvkStrings) << 4 + 7;
        QTest::newRow("none") << int(pvkNone) << 0;
    }
    void scrambledValues()
    {
        QFETCH(int, kind);
        QFETCH(int, payloadSize);
        TPSetting setting = settingOfKind(kind);
        if (kind == pvkInteger) {
            // No 0xff bytes: those read back as 0 (see scrambleArithmetic).
            setting.setAsInteger(0x01020304);
        }
        // Start bytes 0, 1, 254 and 255 cover both ends of the modulo-255 running sum.
        for (int startByte : {0, 1, 254, 255}) {
            const QByteArray stored =
                EncodeScrambled(setting.value(), "NumChildren", quint8(startByte));
            // Every encoding is a fixed 14 bytes plus the kind's payload, and its first byte is
            // the start byte exactly as given.
            QCOMPARE(stored.size(), 14 + payloadSize);
            QCOMPARE(quint8(stored[0]), quint8(startByte));
            const TPSettingValue back = DecodeScrambled(stored, "NumChildren");
            QVERIFY(back.sameAs(setting.value()));
        }
    }

    // A name that does not match, a changed byte, or input that is too short yields an empty value
    // rather than an exception or garbage.
    void scrambledValueWithBadCheckTextIsEmpty()
    {
        TPSetting setting = settingOfKind(pvkInteger);
        QByteArray stored = EncodeScrambled(setting.value(), "NumChildren", 7);
        // The name passed to DecodeScrambled must be the one used to encode; any other name gives
        // pvkNone.
        QCOMPARE(int(DecodeScrambled(stored, "Other").kind), int(pvkNone));
        // Flipping one bit in byte 6 is enough to make decoding refuse the whole value.
        stored[6] = char(stored[6] ^ 0x40);
        QCOMPARE(int(DecodeScrambled(stored, "NumChildren").kind), int(pvkNone));
        QCOMPARE(int(DecodeScrambled(QByteArray(), "NumChildren").kind), int(pvkNone));
        // Twelve bytes is shorter than the 14-byte fixed part, so decoding fails.
        QCOMPARE(int(DecodeScrambled(stored.left(12), "NumChildren").kind), int(pvkNone));
    }

    void binaryValues_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("float") << int(pvkFloat)
                               << QByteArray::fromHex("0300000000000000000000a000c0");
        QTest::newRow("boolean") << int(pvkBoolean) << QByteArray::fromHex("0400000001");
        QTest::newRow("date-time")
            << int(pvkDateTime) << QByteArray::fromHex("0500000000000000000000a00040");
        QTest::newRow("variant") << int(pvkVariant)
                                 << QByteArray::fromHex("060000000400000054727565");
        QTest::newRow("strings") << int(pvkStrings)
                                 << QByteArray::fromHex("0700000007000000612c2262206322");
    }
    // Encoding must match the table byte for byte, and decoding those bytes must give a value that
    // is sameAs the original.
    void binaryValues()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, bytes);
        TPSetting setting = settingOfKind(kind);
        QCOMPARE(EncodeBinaryValue(setting.value()).toHex(), bytes.toHex());
        const std::optional<TPSettingValue> back = DecodeBinaryValue(bytes);
        QVERIFY(back);
        QVERIFY(back->sameAs(setting.value()));
        // Dropping the last byte must make decoding fail instead of yielding a shortened value.
        QVERIFY(!DecodeBinaryValue(bytes.chopped(1)));
    }

    // DecodeBinaryValue reports refusal by returning an empty optional, and each of these inputs
    // must be refused.
    void binaryValuesOfOtherKindsAreIgnored()
    {
        QVERIFY(!DecodeBinaryValue(QByteArray::fromHex("0100000001000000")));
        QVERIFY(!DecodeBinaryValue(QByteArray::fromHex("0200000001000000")));
        QVERIFY(!DecodeBinaryValue(QByteArray::fromHex("08000000")));
        QVERIFY(!DecodeBinaryValue(QByteArray::fromHex("060000000000008041")));
        // A single byte is too short to hold anything.
        QVERIFY(!DecodeBinaryValue(QByteArray::fromHex("04")));
    }
};

TARNWICK_TEST_MAIN_CORE(TestSettingValues)
#include "tst_settingvalues.moc"
