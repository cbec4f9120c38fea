/*
 * Pins down the wire format and the helper classes around it, mostly by comparing exact bytes.
 * Commands are turned into frames with ToByteArray, then read back through SetValue, TakeFrame or
 * FCommandReader, all of which consume bytes from a buffer that the caller owns and keeps between
 * calls. The damage tests put good frames behind bad bytes and check both what is delivered and
 * what stays in that buffer. The remaining tests cover the serializer, property bodies and ini
 * loading, and the string and file helpers. Expected hex strings here are the format itself, so a
 * change that alters them also breaks exchange with peers using the present layout.
 */
#include "CommandTestSupport.h"
#include "FCommandReader.h"
#include "FSerialize.h"
#include "FSuperProp.h"
#include "FTools.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

// Right code 2 and state 3 are fixed; tests tell samples apart by id and by the "tag" variable.
// With a four-letter tag the body takes 3 + 4 + 4 + 3 + 4 + 4 = 22 bytes, which makes a frame of
// 51.
FrameCommand sample(unsigned char id, const QString &tag)
{
    FrameCommand command(id, 2, 3);
    command.AddVar(QStringLiteral("tag"), tag.toUtf8());
    return command;
}

// Lets expected bytes be written as readable hex; adjacent literals join before decoding, so they
// can be split at field borders.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, so the two names must stay paired.
class TestCommandFrames : public QObject
{
    Q_OBJECT

private slots:
    void workedExample();
    void emptyCommandRoundTrip();
    void scrambleIsPinnedAndReversible();
    void nonAsciiNamesTravelAsGb18030();
    void variablesAreOrderedByName();
    void setValueKeepsItsContract();
    void plainFrameWithEndMarkersInside();
    void hostileBodiesAreRefused_data();
    void hostileBodiesAreRefused();
    void readerDeliversWhatFollowsDamage_data();
    void readerDeliversWhatFollowsDamage();
    void readerLimitsBytesWithoutCommand();
    void readerLimitHoldsHoweverBytesArrive_data();
    void readerLimitHoldsHoweverBytesArrive();
    void writerRefusesOversizedCommand();
    void serializeEncodings();
    void serializeNeverReadsPastTheEnd();
    void superPropBodies();
    void loadFromFIni_data();
    void loadFromFIni();
    void digitRegex_data();
    void digitRegex();
    void curTimeIsIsoToTheSecond();
    void fileTools();
};

void TestCommandFrames::workedExample()
{
    FrameCommand command(5, 1, 0);
    command.AddVar(QStringLiteral("a"), 1);
    // The body starts with right code 1, id 5 and state 0, an order that differs from the
    // constructor's. Then come the variable count, the name length, "a", the value length and the
    // value, with each number in four little-endian bytes. The integer 1 is stored as the text
    // "1", hence 31.
    QCOMPARE(command.ValueChangeToByteArray(), hex("010500" "01000000" "01000000" "61" "01000000" "31"));

    // Pins the whole frame format, scramble positions included.
    const QByteArray frame = command.ToByteArray();
    // The 46 bytes are an 8-byte header from "[Ling" to "]", 33 scrambled bytes and the 5-byte
    // "[Zhi]". The body accounts for 17 of the 33, so a frame costs 29 bytes on top of its body.
    QCOMPARE(frame.toHex(), QByteArray("5b4c696e6700005df6eef761f7cfd367606461c1616161606161616060616161504f118e57469f94005b5a68695d"));

    // Reading removes the frame from the buffer passed in, so a copy is used.
    QByteArray buffer = frame;
    FrameCommand read;
    QVERIFY(read.SetValue(buffer));
    QVERIFY(buffer.isEmpty());
    QCOMPARE(read.GetCommandID(), uchar(5));
    QCOMPARE(read.GetRightCode(), uchar(1));
    QCOMPARE(read.GetVar(QStringLiteral("a")), QByteArray("1"));
}

void TestCommandFrames::emptyCommandRoundTrip()
{
    const FrameCommand command(200, 17, 255);
    // Three code bytes plus a four-byte count of zero give 7, the smallest valid body. With the 29
    // bytes of framing that makes the 36 checked below.
    QCOMPARE(command.ValueChangeToByteArray().size(), 7);
    QByteArray buffer = command.ToByteArray();
    QCOMPARE(buffer.size(), 36);

    // The target starts with other codes and an old variable to show that a successful read
    // replaces the whole command and does not merge into it.
    FrameCommand read(1, 1, 1);
    read.AddVar(QStringLiteral("old"), 1);
    QVERIFY(read.SetValue(buffer));
    QVERIFY(buffer.isEmpty());
    QCOMPARE(read.GetCommandID(), uchar(200));
    QCOMPARE(read.GetRightCode(), uchar(17));
    QCOMPARE(read.GetCommandState(), uchar(255));
    QVERIFY(read.GetVars().isEmpty());
}

// Each pass XORs all bytes except its key byte with that key. For 12 bytes counting from 0, the
// first key is 3 and turns byte 11 into 11 ^ 3 = 8, which is the second key. Byte 0 therefore ends
// as 0 ^ 3 ^ 8 = 0b, byte 3 as 3 ^ 8 = 0b, and byte 11 stays 08.
void TestCommandFrames::scrambleIsPinnedAndReversible()
{
    QByteArray counting;
    for (int i = 0; i < 22; ++i)
        counting += char(i);
    // Keys at offsets 3, 11 and 19; at 12 bytes only the first two passes reach.
    QCOMPARE(FStringFunction::EncryptionString(counting, true, 0).toHex(),
             QByteArray("13121113171615141b1a19101f1e1d1c030201180706"));
    QCOMPARE(FStringFunction::EncryptionString(counting.left(12), true, 0).toHex(), QByteArray("0b0a090b0f0e0d0c03020108"));
    // A type other than 0, here 7, hands the bytes back unchanged.
    QCOMPARE(FStringFunction::EncryptionString(counting, true, 7), counting);

    // Later passes alter the earlier key bytes, so decoding has to undo the passes in reverse
    // order. Lengths 0 to 39 cover input too short for the first key, input between two keys and
    // input beyond the last.
    for (int length = 0; length < 40; ++length) {
        QByteArray bytes;
        for (int i = 0; i < length; ++i)
            bytes += char((i * 37 + length) & 0xff);
        const QByteArray scrambled = FStringFunction::EncryptionString(bytes, true, 0);
        QCOMPARE(FStringFunction::EncryptionString(scrambled, false, 0), bytes);
    }
}

// Names are converted to GB18030 on the wire, while values are raw bytes that pass through
// untouched; here the value stays UTF-8.
void TestCommandFrames::nonAsciiNamesTravelAsGb18030()
{
    const QString name = QStringLiteral("商品名称");
    const QByteArray value = QStringLiteral("ブラウザ").toUtf8();
    FrameCommand command(9, 0, 0);
    command.AddVar(name, value);
    QVERIFY(command.ValueChangeToByteArray().contains(QTextCodec::codecForName("GB18030")->fromUnicode(name)));

    QByteArray buffer = command.ToByteArray();
    FrameCommand read;
    QVERIFY(read.SetValue(buffer));
    QCOMPARE(read.GetVars().keys(), QStringList{name});
    QCOMPARE(read.GetVar(name), value);
}

void TestCommandFrames::variablesAreOrderedByName()
{
    FrameCommand command(1, 0, 0);
    command.AddVar(QStringLiteral("b"), QByteArray("first"));
    command.AddVar(QStringLiteral("a"), -12);
    command.AddVar(QStringLiteral("B"), QByteArray());
    command.AddVar(QStringLiteral("b"), QByteArray("last"));

    QByteArray buffer = command.ToByteArray();
    FrameCommand read;
    QVERIFY(read.SetValue(buffer));
    // Names sort by character code, so uppercase "B" comes before "a". Adding "b" twice keeps one
    // entry with the later value.
    QCOMPARE(read.GetVars().keys(), (QStringList{"B", "a", "b"}));
    QCOMPARE(read.GetVar(QStringLiteral("a")), QByteArray("-12"));
    QCOMPARE(read.GetVar(QStringLiteral("b")), QByteArray("last"));

    // An unknown name yields an empty array and a debug message. An empty result alone thus does
    // not tell a missing variable from one stored empty, as "B" is above.
    QTest::ignoreMessage(QtDebugMsg, "error::var: missing can not found!!!!");
    QVERIFY(read.GetVar(QStringLiteral("missing")).isEmpty());
}

void TestCommandFrames::setValueKeepsItsContract()
{
    const QByteArray first = sample(1, "one").ToByteArray();
    const QByteArray second = sample(2, "two").ToByteArray();
    FrameCommand read;

    // One and a half frames: the half waits for its rest.
    QByteArray buffer = first + second.left(20);
    QVERIFY(read.SetValue(buffer));
    QCOMPARE(buffer, second.left(20));
    // An incomplete frame makes SetValue return false without touching the buffer, so the caller
    // can append the rest and call again.
    QVERIFY(!read.SetValue(buffer));
    QCOMPARE(buffer, second.left(20));
    buffer += second.mid(20);
    QVERIFY(read.SetValue(buffer));
    QCOMPARE(read.GetCommandID(), uchar(2));

    // Bytes in front of a start marker stay; a buffer without one is never shortened.
    buffer = "junk" + first;
    QVERIFY(read.SetValue(buffer));
    // The frame is cut out from behind the junk, which SetValue leaves in place. Trimming such
    // bytes is the job of FCommandReader.
    QCOMPARE(buffer, QByteArray("junk"));
    QVERIFY(!read.SetValue(buffer));
    QCOMPARE(buffer, QByteArray("junk"));

    // A changed byte drops the frame and leaves the command as it was.
    QByteArray damaged = first;
    // Byte 20 lies behind the 8-byte header, so the markers stay intact and the frame is still
    // found; its content is what fails.
    damaged[20] = char(damaged[20] ^ 0x01);
    buffer = damaged + second;
    // Dropped means the bad frame has been removed from the buffer, so the next call starts at the
    // following frame.
    QCOMPARE(read.TakeFrame(buffer), FrameCommand::FrameResult::Dropped);
    QCOMPARE(read.GetCommandID(), uchar(1));
    QCOMPARE(buffer, second);
}

void TestCommandFrames::plainFrameWithEndMarkersInside()
{
    FrameCommand command(4, 0, 0);
    command.AddVar(QStringLiteral("v"), QByteArray("[Zhi] and [Zhi]"));
    QByteArray buffer = frameAround(command.ValueChangeToByteArray(), 1);
    // Byte 5 of the header counts the end markers inside the content. The value holds "[Zhi]"
    // twice, so the frame closes at the third one; without the count it would be cut off at the
    // first.
    QCOMPARE(int(buffer.at(5)), 2);

    FrameCommand read;
    QVERIFY(read.SetValue(buffer));
    QVERIFY(buffer.isEmpty());
    QCOMPARE(read.GetVar(QStringLiteral("v")), QByteArray("[Zhi] and [Zhi]"));
}

void TestCommandFrames::hostileBodiesAreRefused_data()
{
    QTest::addColumn<QByteArray>("body");
    // Stands for right code, id and state, so that each row below differs in what follows them.
    const QByteArray head("\x01\x02\x03", 3);
    // One byte short of the 7-byte minimum, because the count needs four bytes and gets three.
    QTest::newRow("six-byte body") << head + QByteArray(3, '\0');
    QTest::newRow("huge count") << head + le(0x7fffffff);
    QTest::newRow("negative count") << head + le(-1);
    // Announces two variables but carries one, so reading the second runs out of bytes.
    QTest::newRow("count beyond the variables") << head + le(2) + le(1) + "a" + le(1) + "x";
    QTest::newRow("negative name length") << head + le(1) + le(-5) + le(0);
    // The value claims 1000 bytes and has one. A shortened value must not be accepted in its
    // place.
    QTest::newRow("value past the end") << head + le(1) + le(1) + "a" + le(1000) + "x";
}

void TestCommandFrames::hostileBodiesAreRefused()
{
    QFETCH(QByteArray, body);
    const QByteArray follower = sample(8, "after").ToByteArray();
    // The bad body sits in an otherwise well-formed frame, so the refusal has to come from parsing
    // the body.
    QByteArray buffer = frameAround(body) + follower;

    FrameCommand read(42, 0, 0);
    read.AddVar(QStringLiteral("kept"), 1);
    QCOMPARE(read.TakeFrame(buffer), FrameCommand::FrameResult::Dropped);
    // A refused body must leave the old id and variables alone, so parsing may not write into the
    // command before the whole body has proved valid.
    QCOMPARE(read.GetCommandID(), uchar(42));
    QCOMPARE(read.GetVars().keys(), QStringList{"kept"});
    QCOMPARE(buffer, follower);
}

void TestCommandFrames::readerDeliversWhatFollowsDamage_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("delivered");
    QTest::addColumn<QByteArray>("kept");

    const QByteArray good = sample(7, "good").ToByteArray();
    QByteArray flipped = good;
    flipped[30] = char(flipped[30] ^ 0x40);
    QByteArray recounted = good;
    // Claims three end markers inside the content, so the frame stretches to the fourth marker and
    // takes in good frames behind it.
    recounted[5] = 3;

    // A damaged frame takes following frames into its own; reading goes on at the next start marker.
    QTest::newRow("truncated frame") << good.left(25) + good << 0 << 1 << QByteArray();
    QTest::newRow("changed byte") << flipped + good << 0 << 1 << QByteArray();
    // The false frame swallows the first three good frames, yet all four are expected. Dropping
    // must therefore resume at the next start marker inside the swallowed bytes and not behind
    // them.
    QTest::newRow("wrong end-marker count") << recounted + good + good + good + good << 0 << 4 << QByteArray();
    // Header and end marker with nothing between them. The explicit size of 13 is needed because
    // the text contains zero bytes.
    QTest::newRow("too short") << QByteArray("[Ling\0\0][Zhi]", 13) + good << 0 << 1 << QByteArray();
    // The stray end marker in front must not be paired with the start marker that comes after it.
    QTest::newRow("garbage first") << QByteArray("GET / HTTP/1.0\r\n\r\n[Zhi]") + good << 0 << 1 << QByteArray();
    QTest::newRow("byte by byte") << good + good << 1 << 2 << QByteArray();
    // "noise" can be thrown away, but "[Lin" may be the beginning of a start marker whose rest is
    // still to come, so it has to stay.
    QTest::newRow("partial marker kept") << good + "noise[Lin" << 0 << 1 << QByteArray("[Lin");
}

void TestCommandFrames::readerDeliversWhatFollowsDamage()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, chunk);
    QFETCH(int, delivered);
    QFETCH(QByteArray, kept);

    FCommandReader reader;
    QByteArray buffer;
    QStringList tags;
    // The reader calls this during Read for each valid frame, so one call can add several tags.
    const auto collect = [&tags](FCommand &command) { tags << QString::fromUtf8(command.GetVar(QStringLiteral("tag"))); };
    // A chunk of 0 delivers the whole stream in one read.
    const int step = chunk > 0 ? chunk : stream.size();
    for (int at = 0; at < stream.size(); at += step) {
        buffer += stream.mid(at, step);
        QVERIFY(reader.Read(buffer, collect));
    }
    QCOMPARE(tags.size(), delivered);
    QCOMPARE(tags.count(QStringLiteral("good")), delivered);
    QCOMPARE(buffer, kept);
}

void TestCommandFrames::readerLimitsBytesWithoutCommand()
{
    const QByteArray good = sample(7, "good").ToByteArray();
    int delivered = 0;
    const auto count = [&delivered](FCommand &) { ++delivered; };

    // An endless frame: the buffer may not grow past the maximum.
    FCommandReader reader;
    QByteArray buffer("[Ling\0\0]", 8);
    const QByteArray block(64 * 1024, 'x');
    bool withinLimit = true;
    // The header opens a frame that is never closed, so its bytes can't be trimmed and the buffer
    // grows until Read returns false.
    for (int sent = 0; withinLimit && sent <= FCommand::MaxFrameSize; sent += block.size()) {
        buffer += block;
        withinLimit = reader.Read(buffer, count);
    }
    QVERIFY(!withinLimit);

    // Junk is trimmed, but still counts until a valid frame arrives.
    reader.Reset();
    // Reset clears the reader's own count, but the buffer belongs to the caller and has to be
    // emptied separately.
    buffer.clear();
    // The loop ends with more than one block of room below the maximum, which leaves space for the
    // good frame that follows.
    for (int sent = 0; sent < FCommand::MaxFrameSize - 2 * block.size(); sent += block.size()) {
        buffer += block;
        QVERIFY(reader.Read(buffer, count));
        QVERIFY(buffer.isEmpty());
    }
    buffer += good;
    QVERIFY(reader.Read(buffer, count));
    QCOMPARE(delivered, 1);
    buffer += block;
    QVERIFY(reader.Read(buffer, count));
}

void TestCommandFrames::readerLimitHoldsHoweverBytesArrive_data()
{
    QTest::addColumn<int>("junk");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<bool>("accepted");

    // Junk, then a valid frame of F bytes: until the frame's last byte has arrived, junk + F - 1
    // bytes came without a valid frame.
    const int frame = sample(7, "good").ToByteArray().size();
    // With this much junk, junk + F - 1 is exactly MaxFrameSize, which is still accepted; one more
    // junk byte is refused.
    const int fits = FCommand::MaxFrameSize - frame + 1;
    // A chunk equal to fits puts the border between reads at the end of the junk, or one byte
    // before it in the row with fits + 1.
    for (const int chunk : {0, 64 * 1024, 1000, fits}) {
        const QByteArray split = chunk == 0 ? QByteArray("in one read") : "in reads of " + QByteArray::number(chunk);
        QTest::newRow("junk and frame just within the limit, " + split) << fits << chunk << true;
        QTest::newRow("junk and frame one byte over the limit, " + split) << fits + 1 << chunk << false;
        QTest::newRow("junk alone over the limit, " + split) << FCommand::MaxFrameSize + 10 << chunk << false;
    }
}

// The same bytes are accepted or refused whatever pieces they arrive in.
void TestCommandFrames::readerLimitHoldsHoweverBytesArrive()
{
    QFETCH(int, junk);
    QFETCH(int, chunk);
    QFETCH(bool, accepted);
    const QByteArray stream = QByteArray(junk, 'j') + sample(7, "good").ToByteArray();

    FCommandReader reader;
    QByteArray buffer;
    int delivered = 0;
    bool withinLimit = true;
    const int step = chunk > 0 ? chunk : stream.size();
    // Qt Test fails a test whose expected message does not appear, so the warning is announced
    // just for the rows that should be refused.
    if (!accepted)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("without a valid frame"));
    for (int at = 0; withinLimit && at < stream.size(); at += step) {
        buffer += stream.mid(at, step);
        withinLimit = reader.Read(buffer, [&delivered](FCommand &) { ++delivered; });
    }
    QCOMPARE(withinLimit, accepted);
    // In the refused rows nothing is delivered, even when the complete valid frame arrives in the
    // same read as the junk.
    QCOMPARE(delivered, accepted ? 1 : 0);
}

void TestCommandFrames::writerRefusesOversizedCommand()
{
    FrameCommand command(3, 0, 0);
    // The value alone fills the maximum, so names, lengths and framing push the frame over it. The
    // writer then returns an empty array and no partial frame.
    command.AddVar(QStringLiteral("big"), QByteArray(FCommand::MaxFrameSize, 'x'));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not sent"));
    QVERIFY(command.ToByteArray().isEmpty());
}

void TestCommandFrames::serializeEncodings()
{
    FSerialize writer;
    writer.WriteInt(1);
    writer.WriteFloat(0.5f);
    writer.WriteLong(long(0x100000002LL)); // keeps its low 32 bits
    writer.WriteLong(-2);
    writer.WriteDouble(1234567.0);
    writer.WriteBool(true);
    writer.WriteChar('\x02');
    writer.WriteString(QStringLiteral("中文名"));
    const QByteArray bytes = writer.GetByteArray();
    // Floats and doubles travel as length-prefixed text with six significant digits: 1234567
    // becomes "1.23457e+06", 11 bytes, and reads back as 1234570. A long takes four bytes, and
    // strings are GB18030 with their length counted in bytes, 6 for three characters.
    QCOMPARE(bytes.toHex(), QByteArray("01000000" "03000000" "302e35" "02000000" "feffffff" "0b000000" "312e3233343537652b3036"
                                       "01" "02" "06000000" "d6d0cec4c3fb"));

    FSerialize reader;
    // Fields carry no type marks, so reads must follow the order of the writes. The extra "rest"
    // shows that EndRead leaves the unread bytes in the array.
    reader.BeginRead(bytes + "rest");
    QCOMPARE(reader.ReadInt(), 1);
    QCOMPARE(reader.ReadFloat(), 0.5f);
    QCOMPARE(reader.ReadLong(), 2L);
    QCOMPARE(reader.ReadLong(), -2L);
    QCOMPARE(reader.ReadDouble(), 1234570.0);
    QCOMPARE(reader.ReadBool(), true);
    QCOMPARE(reader.ReadBool(), true); // any byte but 0
    QCOMPARE(reader.ReadString(), QStringLiteral("中文名"));
    QVERIFY(!reader.HasReadFailed());
    reader.EndRead();
    QCOMPARE(reader.GetByteArray(), QByteArray("rest"));
}

void TestCommandFrames::serializeNeverReadsPastTheEnd()
{
    FSerialize reader;
    reader.BeginRead(hex("0102"));
    // Two of four bytes are present; they fill the low end and the others count as zero. The value
    // looks usable, so callers have to ask HasReadFailed.
    QCOMPARE(reader.ReadInt(), 0x0201);
    QVERIFY(reader.HasReadFailed());
    QCOMPARE(reader.ReadChar(), '\0');

    // BeginRead also clears the failure flag left by the previous input.
    reader.BeginRead(le(100) + "abc");
    QVERIFY(!reader.HasReadFailed());
    QCOMPARE(reader.ReadByteArray(), QByteArray("abc"));
    QVERIFY(reader.HasReadFailed());

    reader.BeginRead(le(-3) + "abc");
    QVERIFY(reader.ReadByteArray().isEmpty());
    QVERIFY(reader.HasReadFailed());
    // A negative length consumes its own four bytes and nothing more, so "abc" is still unread.
    QCOMPARE(reader.Remaining(), 3);
}

void TestCommandFrames::superPropBodies()
{
    FSuperProp props;
    props.AddVar(QStringLiteral("名"), QByteArray("v"));
    props.AddVar(QStringLiteral("n"), 7);
    QVERIFY(props.IsHasVar(QStringLiteral("n")));

    FSuperProp copy;
    QVERIFY(copy.FromByteArray(props.ToByteArray()));
    QCOMPARE(copy.GetVars(), props.GetVars());

    // A malformed body changes nothing.
    QVERIFY(!copy.FromByteArray(le(3) + le(1)));
    QCOMPARE(copy.GetVars(), props.GetVars());
}

void TestCommandFrames::loadFromFIni_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArrayList>("values");

    // Spaces and quotes are removed, also inside the value, so "b c" becomes bc. The newline at
    // the end leaves an empty last line, which is stored under the empty name.
    QTest::newRow("quoted value") << QByteArray("a = \"b c\"\n") << QStringList{"", "a"} << QByteArrayList{"", "bc"};
    QTest::newRow("crlf and tabs") << QByteArray("host\t=\t10.0.0.1\r\nport=8639\r\n")
                                   << QStringList{"", "host", "port"} << QByteArrayList{"", "10.0.0.1", "8639"};
    // No newline at the end here, so no empty name appears.
    QTest::newRow("several equals, later wins") << QByteArray("k=x=y\nk=z") << QStringList{"k"} << QByteArrayList{"z"};
    QTest::newRow("utf-8 name") << QByteArray("名字=v") << QStringList{QStringLiteral("名字")} << QByteArrayList{"v"};
}

void TestCommandFrames::loadFromFIni()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, names);
    QFETCH(QByteArrayList, values);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("props.ini"));
    FTools::File_Save(path, content);
    FSuperProp props;
    props.LoadFromFIni(path);
    // Names and values are both compared in sorted name order, so the two lists of a row must be
    // given that way; the empty name comes first.
    QCOMPARE(props.GetVars().keys(), names);
    QCOMPARE(QByteArrayList(props.GetVars().values()), values);
}

void TestCommandFrames::digitRegex_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("intDigits");
    QTest::addColumn<QByteArray>("pattern");

    // Types 0 to 2 are signed, unsigned and negative integers, and 3 to 5 the same for floats.
    // Each integer digit adds one [0-9], so 2 gives two of them and 0 gives an empty pattern.
    QTest::newRow("signed int") << 0 << 2 << QByteArray("-?[0-9][0-9]");
    QTest::newRow("unsigned int") << 1 << 2 << QByteArray("[0-9][0-9]");
    QTest::newRow("no digits") << 1 << 0 << QByteArray();
    QTest::newRow("negative int") << 2 << 1 << QByteArray("-[0-9]");
    QTest::newRow("signed float") << 3 << 2 << QByteArray("-?[0-9][0-9](\\.[0-9])?");
    QTest::newRow("unsigned float") << 4 << 1 << QByteArray("[0-9](\\.[0-9])?");
    QTest::newRow("negative float") << 5 << 1 << QByteArray("-[0-9](\\.[0-9])?");
    QTest::newRow("unknown type") << 6 << 1 << QByteArray();
}

void TestCommandFrames::digitRegex()
{
    QFETCH(int, type);
    QFETCH(int, intDigits);
    QFETCH(QByteArray, pattern);
    if (type > 5)
        QTest::ignoreMessage(QtDebugMsg, "error:: FStringFunction: Not Support Regex Type(6)!");
    // The last argument is the number of decimals. Integer types ignore it, while float types turn
    // it into an optional group.
    QCOMPARE(FStringFunction::GetDigitRegexByType(FDigitType(type), uchar(intDigits), 1), pattern);
}

void TestCommandFrames::curTimeIsIsoToTheSecond()
{
    // The anchors rule out fractions of a second and a time zone suffix.
    QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$").match(FStringFunction::CurTime()).hasMatch());
}

void TestCommandFrames::fileTools()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notice.qml"));
    FTools::File_Save(path, "first");
    // The second text is shorter on purpose: if saving did not truncate, "newst" would remain.
    FTools::File_Save(path, "new");
    QCOMPARE(FTools::File_Load(path), QByteArray("new"));

    QFile file(path);
    QVERIFY(FTools::OpenFileToWriteAppend(file));
    file.write("+more");
    // Closing flushes the buffered write, which must happen before the file is loaded again.
    file.close();
    QCOMPARE(FTools::File_Load(path), QByteArray("new+more"));

    // Saving does not create the missing folder, and loading a file that isn't there gives an
    // empty array.
    FTools::File_Save(dir.filePath(QStringLiteral("missing/x")), "lost");
    QVERIFY(FTools::File_Load(dir.filePath(QStringLiteral("missing/x"))).isEmpty());
}

// Runs the tests with a core application, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCommandFrames)
#include "tst_commandframes.moc"
