// ZuIniText, the reader of the programs' ini files: texts a user writes, and texts that could
// trip its copy with escaped commas.
#include "ZuIniText.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Writes small ini texts into a temporary folder, reads each back through ZuIniText and compares
// the outcome with a table. Qt Test calls initTestCase first and fills a test's table from the
// slot of the same name ending in _data. A data-driven test then takes one row at a time, passes
// its bytes to write, builds a reader on the returned path and checks the value along with
// Contains, Problem or ChangedValues. The tests share only the folder and a file counter, so none
// depends on what another one read.
class TestZuIniText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsValuesAsWritten_data();
    void readsValuesAsWritten();
    void commaWithoutTemporaryCopy_data();
    void commaWithoutTemporaryCopy();
    void missingOrUnreadableFile();
    void valuesChangedInReading_data();
    void valuesChangedInReading();
    void manyChangedValuesAreCounted();

private:
    QString write(const QByteArray &text);

    QTemporaryDir m_dir;
    // Counts up before use, so the names run 1.ini, 2.ini and so on, and cannot meet missing.ini
    // or folder.ini.
    int m_files = 0;
};

void TestZuIniText::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, which could not write their files
    // without the folder.
    QVERIFY2(m_dir.isValid(), qPrintable(m_dir.errorString()));
}

// Gives back the path of a new file holding exactly these bytes, or an empty string when it cannot
// be opened or fully written. The data-driven tests check for the empty string before they build a
// reader.
QString TestZuIniText::write(const QByteArray &text)
{
    const QString path = m_dir.filePath(QStringLiteral("%1.ini").arg(++m_files));
    QFile file(path);
    // Opened without QIODevice::Text, so that LF, CRLF and lone CR reach the disk as the row
    // spells them on every platform.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    // The QFile flushes and closes as it goes out of scope here, so the caller's reader finds the
    // whole text.
    return path;
}

void TestZuIniText::readsValuesAsWritten_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // "(none)": the key is not there

    QTest::newRow("ASCII") << QByteArray("[S]\nk=/srv/pub\n") << "S/k" << "/srv/pub";
    QTest::newRow("CJK as UTF-8") << QByteArray("[S]\nk=/srv/发布\n") << "S/k" << "/srv/发布";
    // The C++ literal doubles each backslash; the file holds \x53d1\x5e03, the code points of the
    // two characters expected.
    QTest::newRow("CJK as Qt's escapes") << QByteArray("[S]\nk=/srv/\\x53d1\\x5e03\n") << "S/k" << "/srv/发布";
    QTest::newRow("quoted, with a comma") << QByteArray("[S]\nk=\"a,b\"\n") << "S/k" << "a,b";
    // Qt's ini format takes an unquoted a,b as a list of two strings; the row asks for the one
    // text the user wrote.
    QTest::newRow("a comma") << QByteArray("[S]\nk=a,b\n") << "S/k" << "a,b";
    QTest::newRow("a comma between spaces") << QByteArray("[S]\nk=a , b\n") << "S/k" << "a , b";
    QTest::newRow("spaces around the value") << QByteArray("[S]\nk=  a , b  \n") << "S/k" << "a , b";
    // The characters b, c, d, 1 and 2 are hex digits, and Qt's \x escape takes in as many as
    // follow. A comma written as \x2c right before bcd would be read as the single escape \x2cbcd.
    QTest::newRow("hex digits after a comma") << QByteArray("[S]\nk=a,bcd,12\n") << "S/k" << "a,bcd,12";
    // The reverse case: the comma ends the escape. Without it the f would be taken as a fifth hex
    // digit, \x53d1f.
    QTest::newRow("a comma after an escape") << QByteArray("[S]\nk=\\x53d1,f\n") << "S/k" << "发,f";
    // The file holds a\\,b. The first backslash escapes the second, so the comma is a plain one
    // and both a backslash and the comma stay in the value.
    QTest::newRow("an escaped backslash before a comma") << QByteArray("[S]\nk=a\\\\,b\n") << "S/k" << "a\\,b";
    // Qt's reader takes a backslash and the comma after it out; left as it reads it.
    QTest::newRow("a backslash before a comma") << QByteArray("[S]\nk=a\\,b\n") << "S/k" << "ab";
    QTest::newRow("a trailing comma") << QByteArray("[S]\nk=a,\n") << "S/k" << "a,";
    // Three empty parts: both commas must survive although there is no text between them.
    QTest::newRow("commas only") << QByteArray("[S]\nk=,,\n") << "S/k" << ",,";
    // Qt's reader drops the spaces after a closing quote.
    QTest::newRow("quoted part and a comma") << QByteArray("[S]\nk=\"a,b\" , c\n") << "S/k" << "a,b, c";
    QTest::newRow("a comment after the value") << QByteArray("[S]\nk=a,b;c,d\n") << "S/k" << "a,b";
    QTest::newRow("a comment with commas") << QByteArray("; a, b\n[S]\n; c,d\nk=a\n") << "S/k" << "a";
    QTest::newRow("a continued line") << QByteArray("[S]\nk=a,\\\n b\n") << "S/k" << "a, b";
    QTest::newRow("CRLF lines") << QByteArray("[S]\r\nk=a,b\r\nj=c\r\n") << "S/k" << "a,b";
    QTest::newRow("a key with a comma beside") << QByteArray("[S]\nx,y=1\nk=a,b\n") << "S/k" << "a,b";
    QTest::newRow("a section with a comma before") << QByteArray("[T,U]\nk=1\n[S]\nk=a,b\n") << "S/k" << "a,b";
    QTest::newRow("a value beside one with a comma") << QByteArray("[S]\nk=a,b\nj=\\x53d1\n") << "S/j" << "发";
    // Qt's format marks encoded types with a leading @, as in @ByteArray(...). Text that does not
    // have such a form keeps its @.
    QTest::newRow("a leading @") << QByteArray("[S]\nk=@a,b\n") << "S/k" << "@a,b";
    QTest::newRow("the key twice") << QByteArray("[S]\nk=a,b\nk=c,d\n") << "S/k" << "c,d";
    QTest::newRow("empty") << QByteArray("[S]\nk=\n") << "S/k" << "";
    QTest::newRow("no such key") << QByteArray("[S]\nj=a,b\n") << "S/k" << "(none)";
    // The length is given because the text starts with a zero byte; without it QByteArray would
    // stop there and the file would be empty.
    QTest::newRow("not an ini file") << QByteArray("\x00\x01,\xff\n=,\n[", 9) << "S/k" << "(none)";
}

void TestZuIniText::readsValuesAsWritten()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const QString path = write(text);
    QVERIFY(!path.isEmpty());
    const ZuIniText ini(path);
    QVERIFY(ini.Exists());
    // The default doubles as the mark for a missing key. An empty value, as in the row "empty",
    // must come back as empty text and not as this default.
    QCOMPARE(ini.Value(key, QStringLiteral("(none)")), value);
    QCOMPARE(ini.Contains(key), value != QLatin1String("(none)"));
    // No problem may be reported even for values with commas, in contrast to
    // commaWithoutTemporaryCopy.
    QCOMPARE(ini.Problem(), QString());
}

void TestZuIniText::commaWithoutTemporaryCopy_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("problem");

    QTest::newRow("a comma") << QByteArray("[S]\nk=a,b\n") << "a,b" << true;
    // The joined parts have lost the spaces around the comma; readsValuesAsWritten expects "a , b"
    // from the same bytes.
    QTest::newRow("a comma between spaces") << QByteArray("[S]\nk=a , b\n") << "a,b" << true;
    // Without a comma the value is whole either way, so no problem is to be reported.
    QTest::newRow("no comma") << QByteArray("[S]\nk=\\x53d1\n") << "发" << false;
}

// Where no temporary copy can be made, a value with a comma holds its parts joined by commas,
// and the reader says why it is not whole.
void TestZuIniText::commaWithoutTemporaryCopy()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, value);
    QFETCH(bool, problem);

    const QString path = write(text);
    QVERIFY(!path.isEmpty());
    // A file where the folder should be: nothing can be made in it, whoever runs the test.
    const ZuIniText ini(path, path);
    QCOMPARE(ini.Value(QStringLiteral("S/k")), value);
    QCOMPARE(!ini.Problem().isEmpty(), problem);
}

void TestZuIniText::missingOrUnreadableFile()
{
    const ZuIniText missing(m_dir.filePath(QStringLiteral("missing.ini")));
    QVERIFY(!missing.Exists());
    QVERIFY(!missing.IsReadable());
    QCOMPARE(missing.Value(QStringLiteral("S/k"), QStringLiteral("fallback")), QStringLiteral("fallback"));

    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.ini")));
    // A folder tells the two checks apart: something exists at the path, yet it cannot be read as
    // a file.
    const ZuIniText folder(m_dir.filePath(QStringLiteral("folder.ini")));
    QVERIFY(folder.Exists());
    QVERIFY(!folder.IsReadable());

    const ZuIniText readable(write("[S]\nk=v\n"));
    QVERIFY(readable.IsReadable());
}

void TestZuIniText::valuesChangedInReading_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("value");   // S/k as read
    QTest::addColumn<QStringList>("said"); // what the note on S/k says; empty: no note

    const QString escape = QStringLiteral("write \\\\ for each \\");
    const QString comment = QStringLiteral("put the value in double quotes");
    // The reader drops a backslash together with an unknown character after it. \p goes, leaving
    // "C:ub"; the next backslash takes the byte e5, so 8f and 91 are left as stray bytes and
    // become U+FFFD each. The last three bytes are whole and give U+5E03. The note must still show
    // the path as written.
    QTest::newRow("a Windows path") << QByteArray("[S]\nk=C:\\pub\\\xe5\x8f\x91\xe5\xb8\x83\n")
                                    << QStringLiteral("C:ub\x8f\x91\u5e03").replace(QChar(0x8f), QChar(0xfffd)).replace(QChar(0x91), QChar(0xfffd))
                                    << QStringList{QStringLiteral("S/k is read as"), QStringLiteral("C:\\pub\\发布"), escape};
    // \t is an escape the reader knows, so the value holds a tab, as does the expected C++ literal
    // with its single backslash.
    QTest::newRow("a path with a known escape") << QByteArray("[S]\nk=C:\\temp\n") << QStringLiteral("C:\temp")
                                                << QStringList{escape};
    QTest::newRow("a semicolon") << QByteArray("[S]\nk=/srv/pub;b\n") << QStringLiteral("/srv/pub")
                                 << QStringList{QStringLiteral("/srv/pub;b"), comment};
    QTest::newRow("a session id") << QByteArray("[S]\nk=http://shop/a;jsessionid=12?x=1\n") << QStringLiteral("http://shop/a")
                                  << QStringList{QStringLiteral("http://shop/a;jsessionid=12?x=1"), comment};
    // The b after the closing quote makes the semicolon count as glued to the value, unlike the
    // row "a comment right after a quoted value", which gets no note.
    QTest::newRow("a semicolon after a character beyond a quoted part") << QByteArray("[S]\nk=\"a\"b;c\n")
                                                                       << QStringLiteral("ab") << QStringList{comment};
    QTest::newRow("a semicolon after an escaped quote") << QByteArray("[S]\nk=a\\\";b\n") << QStringLiteral("a\"")
                                                        << QStringList{comment};
    // \p is dropped, then the last backslash takes out the line end, so j=2 becomes part of k:
    // "C:ub" and "j=2" give "C:ubj=2".
    QTest::newRow("a backslash at the line's end")
        << QByteArray("[S]\nk=C:\\pub\\\nj=2\n") << QStringLiteral("C:ubj=2")
        << QStringList{QStringLiteral("joins the next line"), escape};
    QTest::newRow("both") << QByteArray("[S]\nk=C:\\p;x\n") << QStringLiteral("C:") << QStringList{escape, comment};
    // The second line sets the key, and \d is dropped from c\d. The one note must be about that
    // line, not about the semicolon in the first.
    QTest::newRow("the last of two lines") << QByteArray("[S]\nk=a;b\nk=c\\d\n") << QStringLiteral("c")
                                           << QStringList{escape};
    // Hostile texts: the reader's own rules, and no end of notes.
    QTest::newRow("a section without its end") << QByteArray("[S\nk=a;b\n") << QStringLiteral("a") << QStringList{comment};
    QTest::newRow("bytes that are no UTF-8") << QByteArray("[S]\nk=\xff\xfe;\x00x\n", 14)
                                            << QStringLiteral("\ufffd\ufffd") << QStringList{comment};
    // The file holds three backslashes: the first two make one, and the third joins the line to
    // what follows.
    QTest::newRow("backslashes only") << QByteArray("[S]\nk=\\\\\\\n") << QStringLiteral("\\")
                                      << QStringList{QStringLiteral("joins the next line")};
    QTest::newRow("a backslash at the file's end") << QByteArray("[S]\nk=a\\") << QStringLiteral("a")
                                                   << QStringList{QStringLiteral("joins the next line")};
    QTest::newRow("lone CR line ends") << QByteArray("[S]\rk=a;b\r") << QStringLiteral("a") << QStringList{comment};
    // A lone CR in a file of LF (or CRLF) lines ends the line for the reader.
    const QString cut = QStringLiteral("a lone CR (carriage return) ends the line");
    QTest::newRow("a lone CR in a value") << QByteArray("[S]\nk=/srv/pub\rlished\n") << QStringLiteral("/srv/pub")
                                          << QStringList{QStringLiteral("(/srv/pub\\rlished)"), cut};
    QTest::newRow("a lone CR before a setting") << QByteArray("[S]\nk=a\rj=2\n") << QStringLiteral("a")
                                                << QStringList{QStringLiteral("(a\\rj=2)"), cut};
    // The space after the CR is left out of the text the note shows.
    QTest::newRow("a lone CR in CRLF lines") << QByteArray("[S]\r\nk=a b\r c\r\nj=2\r\n") << QStringLiteral("a b")
                                             << QStringList{QStringLiteral("(a b\\rc)"), cut};
    QTest::newRow("a lone CR after a comment") << QByteArray("[S]\nk=a;b\rc\n") << QStringLiteral("a")
                                               << QStringList{comment};
    // The rest of the line after a lone CR, read as a line of its own, sets the key again.
    QTest::newRow("a lone CR before the same key") << QByteArray("[S]\nk=false\rk=true\n") << QStringLiteral("true")
                                                   << QStringList{QStringLiteral("S/k is read as \"true\""),
                                                                  QStringLiteral("(false\\rk=true)"), cut};
    QTest::newRow("a lone CR before the same key, in CRLF lines")
        << QByteArray("[S]\r\nk=/a\rk=/b\r\nj=2\r\n") << QStringLiteral("/b") << QStringList{QStringLiteral("(/a\\rk=/b)"), cut};
    QTest::newRow("a lone CR after a comment, before the same key")
        << QByteArray("[S]\nk=a ; old\rk=b\n") << QStringLiteral("b") << QStringList{cut};
    // The open quote runs on to the end of the file, taking in the semicolon and the line end, so
    // no comment starts.
    QTest::newRow("an unclosed quote") << QByteArray("[S]\nk=\"a;b\n") << QStringLiteral("a;b\n") << QStringList();
    // 1 << 20 is 1,048,576 characters. The value must come back whole, while the note has to stay
    // below the limit checked in valuesChangedInReading.
    QTest::newRow("a long line") << QByteArray("[S]\nk=") + QByteArray(1 << 20, 'a') + QByteArray("\\q\n")
                                 << QString(1 << 20, QLatin1Char('a')) << QStringList{escape};
    // Written as Qt writes values, or as a user who quotes and escapes: read as meant, no note.
    QTest::newRow("escaped backslashes") << QByteArray("[S]\nk=C:\\\\pub\\\\\xe5\x8f\x91\n") << QStringLiteral("C:\\pub\\发")
                                         << QStringList();
    QTest::newRow("a quoted semicolon") << QByteArray("[S]\nk=\"http://shop/a;jsessionid=12\"\n")
                                        << QStringLiteral("http://shop/a;jsessionid=12") << QStringList();
    QTest::newRow("Qt's escapes") << QByteArray("[S]\nk=\"/srv/\\x53d1\\x5e03,v2 \\\"x\\\"\"\n")
                                  << QStringLiteral("/srv/发布,v2 \"x\"") << QStringList();
    QTest::newRow("a comment line") << QByteArray("; C:\\pub;x\n[S]\nk=a\n") << QStringLiteral("a") << QStringList();
    // A space or tab before the semicolon marks a comment the user meant, so no note. Glued to the
    // text, as in /srv/pub;b, it gets one.
    QTest::newRow("a comment after a space") << QByteArray("[S]\n k = a ; old value\n") << QStringLiteral("a")
                                             << QStringList();
    QTest::newRow("a comment after a tab") << QByteArray("[S]\nk=/srv/pub\t;b\n") << QStringLiteral("/srv/pub")
                                           << QStringList();
    QTest::newRow("a comment right after a quoted value") << QByteArray("[S]\nk=\"/srv/pub\";c\n") << QStringLiteral("/srv/pub")
                                                          << QStringList();
    // A separate LF line sets the key again, so the cut value is never the one read and needs no
    // note.
    QTest::newRow("the same key on a later line than a cut value")
        << QByteArray("[S]\nk=/a\rx\nk=/b\n") << QStringLiteral("/b") << QStringList();
    QTest::newRow("a comment in place of the value") << QByteArray("[S]\nk= ; none yet\n") << QString()
                                                     << QStringList();
    QTest::newRow("a lone CR in double quotes") << QByteArray("[S]\nk=\"a\rb\"\n") << QStringLiteral("a\rb")
                                                << QStringList();
    QTest::newRow("a CR and spaces before the line end") << QByteArray("[S]\nk=a\r  \n") << QStringLiteral("a")
                                                         << QStringList();
    QTest::newRow("a semicolon in another key") << QByteArray("[S]\nj=a;b\nk=a\n") << QStringLiteral("a") << QStringList();
    // Qt names keys of [General] without a section, so this k is another key than S/k.
    QTest::newRow("a key of the section General") << QByteArray("[General]\nk=a;b\n[S]\nk=c\n") << QStringLiteral("c")
                                                  << QStringList();
}

// A value that reads otherwise than it stands in the file because of a backslash (an escape, or
// the line joined to the next one) or of a semicolon outside double quotes (a comment) gets a
// note naming the key, both texts (cut short when long) and how to write the value; a value
// written the way the reader means is read without a note.
void TestZuIniText::valuesChangedInReading()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, value);
    QFETCH(QStringList, said);

    const QString path = write(text);
    QVERIFY(!path.isEmpty());
    const ZuIniText ini(path);
    QCOMPARE(ini.Value(QStringLiteral("S/k")), value);
    // The anchor and the space after the key keep out notes on other keys, such as the one j=a;b
    // may cause.
    const QStringList notes = ini.ChangedValues().filter(QRegularExpression(QStringLiteral("^S/k ")));
    if (said.isEmpty()) {
        QVERIFY2(notes.isEmpty(), qPrintable(notes.join(QLatin1Char('\n'))));
        // Leaves before notes.first(), which must not be called on an empty list.
        return;
    }
    // One note per key, even where a backslash and a semicolon both changed the value, as in the
    // row "both".
    QCOMPARE(notes.size(), 1);
    for (const QString &part : said)
        QVERIFY2(notes.first().contains(part), qPrintable(QStringLiteral("\"%1\" not in: %2").arg(part, notes.first())));
    QVERIFY2(notes.first().size() < 1000, qPrintable(QString::number(notes.first().size())));
}

// A file of many values that read otherwise than written gives a bounded number of notes, the
// last counting the others.
void TestZuIniText::manyChangedValuesAreCounted()
{
    QByteArray text("[S]\n");
    // Padding to k0000 up to k0999 makes text order and number order agree, so k0000 comes first
    // in both.
    for (int i = 0; i < 1000; ++i)
        text += "k" + QByteArray::number(i).rightJustified(4, '0') + "=a;b\n";
    const ZuIniText ini(write(text));
    const QStringList notes = ini.ChangedValues();
    QCOMPARE(notes.size(), ZuIniText::MostChangedNotes + 1);
    QVERIFY2(notes.first().startsWith(QStringLiteral("S/k0000 is read as \"a\"")), qPrintable(notes.first()));
    // 980 is the 1000 values less those with a note of their own, so the figure holds only while
    // MostChangedNotes is 20.
    QCOMPARE(notes.last(), QStringLiteral("980 more values read otherwise than written"));
}

// Makes a main with QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestZuIniText)
#include "tst_zuinitext.moc"
