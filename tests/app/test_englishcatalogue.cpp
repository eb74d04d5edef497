// The English translation in translations/plenvik_en.ts against the program's
// sources: lupdate scans src/ afresh, and every text it finds must have a
// finished English translation that keeps the text's placeholders.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

// One message of a .ts file. Context, source and comment together identify it; type and
// translations say how far its English has come.
struct Message
{
    QString context;
    QString source;
    QString comment;
    QString type;             // "" when finished, else "unfinished", "vanished", "obsolete"
    QStringList translations; // one, or one per plural form
};

// The zero characters keep the parts apart: without them context "ab" with source "c" and context
// "a" with source "bc" would share a key.
QString keyOf(const Message& m)
{
    return m.context + QChar(0) + m.source + QChar(0) + m.comment;
}

// The text of a <translation> element: one text, or one per plural form.
QStringList readTranslation(QXmlStreamReader& xml)
{
    // The reader must stand on the start tag of the translation; afterwards it stands on its end
    // tag, where the caller's loop can go on.
    QString text;
    QStringList forms;
    // The error check ends the loop in a truncated file, where the end tag never comes.
    while (!xml.hasError() &&
           !(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == u"translation")) {
        // With plural forms this gathers just the white space between them, which the return below
        // drops; the forms' own text is consumed by readElementText.
        if (xml.isCharacters())
            text += xml.text();
        else if (xml.isStartElement() && xml.name() == u"numerusform")
            forms << xml.readElementText();
    }
    // An empty translation gives a list with one empty text, not an empty list, so the search for
    // empty texts in everyTextHasFinishedEnglish finds it.
    return forms.isEmpty() ? QStringList{text} : forms;
}

// The messages of a .ts file, or an error text.
QList<Message> readTs(const QString& path, QString* error)
{
    // The error is written only on failure, so callers pass in an empty string and test it
    // afterwards. Broken XML still returns the messages read up to that point.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + u": "_s + file.errorString();
        return {};
    }
    QList<Message> messages;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"name") {
            // The name applies to the messages that follow it, until the next context brings its
            // own.
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            Message m;
            m.context = context;
            // Each branch has to consume its element to the end tag, or the next call would step
            // into its children instead of on to its sibling.
            while (xml.readNextStartElement()) {
                if (xml.name() == u"source") {
                    m.source = xml.readElementText();
                } else if (xml.name() == u"comment") {
                    m.comment = xml.readElementText();
                } else if (xml.name() == u"translation") {
                    // The attribute is read first, because readTranslation moves the reader past
                    // the start tag that carries it.
                    m.type = xml.attributes().value(u"type"_s).toString();
                    m.translations = readTranslation(xml);
                } else {
                    xml.skipCurrentElement();
                }
            }
            messages << m;
        }
    }
    if (xml.hasError())
        *error = path + u": "_s + xml.errorString();
    return messages;
}

// Gives the numbers used, or "n", as a set, so order, repetition and the L for localised numbers
// do not count: "%1 of %2" and "%L2: %1, %1" both give 1 and 2.
QSet<QString> placeholders(const QString& text)
{
    static const QRegularExpression placeholder(u"%L?(\\d{1,2}|n)"_s);
    QSet<QString> found;
    for (const auto& match : placeholder.globalMatch(text))
        found << match.captured(1);
    return found;
}

// A character lupdate made up: it reads \u escapes greedily, so "gr\u00f6\u00dfer"
// reaches the .ts as "grö\u0dfer" and never matches the program's text.
bool isOddCharacter(QChar c)
{
    // Common covers digits and punctuation, Inherited the combining marks. A letter of another
    // script put into a text on purpose is reported as well.
    const QChar::Script script = c.script();
    return script != QChar::Script_Latin && script != QChar::Script_Common &&
           script != QChar::Script_Inherited;
}

QString quoted(const Message& m)
{
    return m.context + u": „"_s + m.source + u"“"_s;
}

const QString kCatalogue = QStringLiteral(PLENVIK_SOURCE_DIR "/translations/plenvik_en.ts");

} // namespace

// Holds the committed catalogue against the sources in one test and against the compiled
// translation in the other. Both read m_committed, which initTestCase fills once beforehand; if
// that fails, Qt Test runs neither.
class TestEnglishCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyTextHasFinishedEnglish();
    void compiledTranslationAnswersEveryText();

private:
    QList<Message> m_committed;
};

void TestEnglishCatalogue::initTestCase()
{
    QString error;
    m_committed = readTs(kCatalogue, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!m_committed.isEmpty());
}

// Goes from the scanned texts to the catalogue only: an entry whose text has left the sources is
// not reported.
void TestEnglishCatalogue::everyTextHasFinishedEnglish()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString scanned = dir.filePath(u"scan_en.ts"_s);
    // With -silent lupdate leaves out its progress report, so whatever it still prints can be
    // treated as a warning below.
    QStringList arguments{u"-silent"_s, u"-recursive"_s, QStringLiteral(PLENVIK_SOURCE_DIR "/src")};
    arguments << QString::fromUtf8(PLENVIK_LUPDATE_OPTIONS).split(u' ', Qt::SkipEmptyParts);
    arguments << u"-ts"_s << scanned;
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(PLENVIK_LUPDATE), arguments);
    // False after two minutes, and also when lupdate could not be started.
    QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
    const QString output = QString::fromUtf8(lupdate.readAll()).trimmed();
    QCOMPARE(lupdate.exitCode(), 0);
    // A warning such as "tr() cannot be called without context" means texts
    // that lupdate could not collect.
    QVERIFY2(output.isEmpty(), qPrintable(u"lupdate warns:\n"_s + output));

    QString error;
    const QList<Message> found = readTs(scanned, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!found.isEmpty());

    QHash<QString, Message> committed;
    for (const Message& m : m_committed)
        committed.insert(keyOf(m), m);
    QStringList problems;
    for (const Message& text : found) {
        if (std::any_of(text.source.begin(), text.source.end(), isOddCharacter)) {
            problems << quoted(text) + u" is misread by lupdate: write the characters themselves "
                                       "instead of \\u escapes"_s;
            // A misread text cannot match the catalogue, so going on here saves it from being
            // reported as missing too.
            continue;
        }
        const auto it = committed.constFind(keyOf(text));
        if (it == committed.constEnd()) {
            problems << quoted(text) + u" is missing"_s;
            continue;
        }
        const Message& english = *it;
        // One empty plural form is enough to make a message unfinished, even without a type.
        if (!english.type.isEmpty() ||
            std::any_of(english.translations.begin(), english.translations.end(),
                        [](const QString& t) { return t.isEmpty(); })) {
            problems << quoted(text) + u" has no finished English"_s;
            continue;
        }
        // Each plural form is compared by itself, so a singular that spells out "one" and drops
        // the %n of its source is reported.
        for (const QString& translation : english.translations) {
            if (placeholders(translation) != placeholders(text.source))
                problems << quoted(text) + u" and its English „"_s + translation +
                                u"“ differ in their placeholders"_s;
        }
    }
    QVERIFY2(problems.isEmpty(),
             qPrintable(u"In "_s + kCatalogue + u":\n  "_s + problems.join(u"\n  "_s) +
                        u"\nUpdate it with 'cmake --build build --target update_translations' "
                        "and write the English of every unfinished message."_s));
}

// Asks the .qm file built into the test's resources for each finished message and expects the
// catalogue's words, which shows up a compiled file that lags behind the .ts.
void TestEnglishCatalogue::compiledTranslationAnswersEveryText()
{
    QTranslator translator;
    QVERIFY(translator.load(u":/i18n/plenvik_en.qm"_s));
    QStringList wrong;
    for (const Message& m : m_committed) {
        // Messages with several plural forms are left out, since translate is called without the
        // number that would select one.
        if (!m.type.isEmpty() || m.translations.size() != 1)
            continue;
        const QString answer =
            translator.translate(m.context.toUtf8().constData(), m.source.toUtf8().constData(),
                                 m.comment.isEmpty() ? nullptr : m.comment.toUtf8().constData());
        // For a message it does not know the translator returns an empty string, which differs
        // from the finished English and lands in the list.
        if (answer != m.translations.first())
            wrong << quoted(m) + u" → „"_s + answer + u"“"_s;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestEnglishCatalogue)
#include "test_englishcatalogue.moc"
