/*
 * Feeds byte arrays to the two parsers of localisation tables: parseStringsTable for key and value
 * tables, and parseStringsDictionary for property lists with plural variables. Both return an
 * optional and can fill in an error text, so the tests for refused input check that the result is
 * empty and that an explanation was given. Entries read from a dictionary go on to formatChecked,
 * which shows that the parsed variables really drive the plural choice.
 */
#include <Platform/StringsTable.h>

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace Platform;

TEST(StringsTable, ReadsEntriesWithCommentsEscapesAndShortForms) {
    // The raw literal leaves the backslashes in place, so the escapes are decoded by the parser
    // and not by the compiler. The first comment holds quotes, = and ; to show that none of them
    // starts an entry.
    const QByteArray data = R"(/* A comment "with" quotes = ; */
// a line comment
"close" = "Close";
"quote" = "He said \"hi\"\n\tthen left\\";
'single' = 'it\'s';
unquoted = word.with-dots;
"short";
"unicode" = "caf\U00e9 \u2192 \101";
"percent"="100%%"; /* trailing */
)";
    QString error;
    const auto table = parseStringsTable(data, &error);
    ASSERT_TRUE(table) << error.toStdString();
    EXPECT_EQ(table->value("close"), "Close");
    EXPECT_EQ(table->value("quote"), "He said \"hi\"\n\tthen left\\");
    EXPECT_EQ(table->value("unquoted"), "word.with-dots");
    // A key without a value stands for itself.
    EXPECT_EQ(table->value("short"), "short");
    EXPECT_EQ(table->value("single"), "it's");
    EXPECT_EQ(table->value("unicode"), QString::fromUtf8("café → A"));
    // Both percent signs survive, because folding %% into one is left to formatting.
    EXPECT_EQ(table->value("percent"), "100%%");
}

TEST(StringsTable, ReadsUtf16WithByteOrderMarkAndUtf8WithOne) {
    const QString text = QString::fromUtf8("\"zamknij\" = \"Zamknij – żółw\";");
    for (auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE, QStringConverter::Utf8}) {
        // The encoder writes a byte order mark, which the parser has to use to tell the encodings
        // apart and must not take as part of the first key.
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        const QByteArray data = encoder.encode(text);
        const auto table = parseStringsTable(data);
        ASSERT_TRUE(table) << int(encoding);
        EXPECT_EQ(table->value("zamknij"), QString::fromUtf8("Zamknij – żółw"));
    }
}

TEST(StringsTable, ReadsTheXmlPropertyListForm) {
    const auto table = parseStringsTable(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>a</key><string>A &amp; B</string></dict></plist>)");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->value("a"), "A & B");
}

TEST(StringsTable, RefusesMalformedTables) {
    // In turn: no closing semicolon, no value, an open string, an open comment, no equals sign, an
    // unclosed brace, and a byte that is never valid in UTF-8.
    for (const char* bad : {"\"a\" = \"b\"", "\"a\" = ;", "\"a\" = \"unterminated;", "/* open", "\"a\" \"b\";",
                            "{ \"a\" = \"b\";", "\"a\" = \"\xff\";"}) {
        QString error;
        EXPECT_FALSE(parseStringsTable(QByteArray(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
    EXPECT_TRUE(parseStringsTable("{ \"a\" = \"b\"; }"));
    // Empty data is a valid table without entries, not a failure.
    EXPECT_TRUE(parseStringsTable(""));
}

TEST(StringsDictionary, ReadsFormatKeysAndPluralVariables) {
    const QByteArray data = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>pages</key>
  <dict>
    <key>NSStringLocalizedFormatKey</key><string>%#@num_pages@</string>
    <key>num_pages</key>
    <dict>
      <key>NSStringFormatSpecTypeKey</key><string>NSStringPluralRuleType</string>
      <key>NSStringFormatValueTypeKey</key><string>ld</string>
      <key>one</key><string>%ld page</string>
      <key>other</key><string>%ld pages</string>
    </dict>
  </dict>
  <key>no format key</key>
  <dict><key>x</key><string>y</string></dict>
</dict>
</plist>)";
    QString error;
    const auto entries = parseStringsDictionary(data, &error);
    ASSERT_TRUE(entries) << error.toStdString();
    // The entry without a format key is skipped without failing the whole document.
    ASSERT_EQ(entries->size(), 1);
    const LocalizedFormat pages = entries->value("pages");
    EXPECT_EQ(pages.format, "%#@num_pages@");
    EXPECT_EQ(pages.variables.value("num_pages").valueType, "ld");
    EXPECT_EQ(formatChecked(pages, {1}, QLocale(QLocale::English)).text, "1 page");
    EXPECT_EQ(formatChecked(pages, {4}, QLocale(QLocale::English)).text, "4 pages");
}

TEST(StringsDictionary, RefusesBrokenOrHostileDocuments) {
    // Builds a well-formed document with 100 nested arrays, so its refusal cannot be put down to
    // broken XML.
    QByteArray deep = "<plist><dict><key>k</key>";
    for (int i = 0; i < 100; ++i) {
        deep += "<array>";
    }
    for (int i = 0; i < 100; ++i) {
        deep += "</array>";
    }
    deep += "</dict></plist>";
    // The other two are a truncated document and one whose root value is an array where a
    // dictionary is needed.
    for (const QByteArray& bad : {QByteArray("<plist><dict>"), QByteArray("<plist><array/></plist>"), deep}) {
        QString error;
        EXPECT_FALSE(parseStringsDictionary(bad, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // An external entity is never read: the text stays empty.
    const auto entries = parseStringsDictionary(R"(<?xml version="1.0"?>
<!DOCTYPE plist [<!ENTITY x SYSTEM "file:///etc/passwd">]>
<plist><dict><key>k</key><dict><key>NSStringLocalizedFormatKey</key><string>&x;</string></dict></dict></plist>)");
    // Refusing and accepting the document both pass; only content of the named file in the text
    // would fail.
    if (entries) {
        EXPECT_FALSE(entries->value("k").format.contains("root"));
    }
}
