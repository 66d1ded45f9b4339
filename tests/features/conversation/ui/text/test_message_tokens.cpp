// The message text tokenizer: where links and mentions start and end, what stays plain, and the
// rich text that shows them without letting the text's own markup through.
#include "features/conversation/ui/text/message_tokens.h"

#include <QTest>

using namespace veltro;

namespace {

// A compact picture of the pieces: plain text as is, links as [text], mentions as {text}.
QString pictureOf(const QList<TextToken>& tokens) {
    // Marks are added around the text and nothing is escaped, so a bracket in the picture may also
    // come from the message itself. The rows are compared as whole strings.
    QString out;
    for (const TextToken& token : tokens) {
        switch (token.kind) {
            case TokenKind::plain:
                out += token.text;
                break;
            case TokenKind::link:
                out += u'[' + token.text + u']';
                break;
            case TokenKind::mention:
                out += u'{' + token.text + u'}';
                break;
        }
    }
    return out;
}

// Joins the pieces without marks, which must give back the original text character for character.
QString joined(const QList<TextToken>& tokens) {
    QString out;
    for (const TextToken& token : tokens) out += token.text;
    return out;
}

}  // namespace

// The tokenizer and the rich text are plain functions of their input, so the tests need no fixture
// and share no state.
class TestMessageTokens : public QObject {
    Q_OBJECT

private slots:
    void splitsLinksAndMentions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("picture");

        QTest::newRow("plain") << QStringLiteral("просто текст") << QStringLiteral("просто текст");
        QTest::newRow("empty") << QStringLiteral("") << QStringLiteral("");
        QTest::newRow("link alone") << QStringLiteral("https://veltro.test/a?b=1#c")
                                    << QStringLiteral("[https://veltro.test/a?b=1#c]");
        QTest::newRow("http link mid sentence") << QStringLiteral("см. http://ex.test/x и всё")
                                                << QStringLiteral("см. [http://ex.test/x] и всё");
        QTest::newRow("bracket and full stop after a link")
            << QStringLiteral("(см. https://ex.test/page).")
            << QStringLiteral("(см. [https://ex.test/page]).");
        // The whole run of closing marks leaves the link, not just the last one. Everything from
        // the "." after "a" up to the space becomes plain text.
        QTest::newRow("every closing mark after a link")
            << QStringLiteral("https://ex.test/a.,;:!?)]}' конец")
            << QStringLiteral("[https://ex.test/a].,;:!?)]}' конец");
        // The same marks stay when more of the address follows them: only the tail is trimmed.
        QTest::newRow("inner punctuation stays in the link")
            << QStringLiteral("https://ex.test/a.b,c!d end")
            << QStringLiteral("[https://ex.test/a.b,c!d] end");
        // A double quote ends the address wherever it stands, so it can never get into a link.
        QTest::newRow("link cut at a double quote")
            << QStringLiteral("\"https://ex.test/q\"") << QStringLiteral("\"[https://ex.test/q]\"");
        // The ">" ends the link even with "x" right behind it, so this is a cut and not the
        // trimming of closing marks at the end.
        QTest::newRow("link cut at angle brackets")
            << QStringLiteral("<https://ex.test/t>x") << QStringLiteral("<[https://ex.test/t]>x");
        QTest::newRow("link cut at a line break") << QStringLiteral("https://ex.test/a\nnext")
                                                  << QStringLiteral("[https://ex.test/a]\nnext");
        // U+00A0 ends a link like an ordinary space, although it is not ASCII.
        QTest::newRow("link cut at a no-break space")
            << QString::fromUtf8("https://ex.test/a\u00a0b")
            << QString::fromUtf8("[https://ex.test/a]\u00a0b");
        // The scheme is matched by case, unlike user names, which are found in any letter case
        // when a mention is tapped.
        QTest::newRow("scheme in capitals is no link")
            << QStringLiteral("HTTPS://ex.test/a") << QStringLiteral("HTTPS://ex.test/a");
        QTest::newRow("no scheme is no link")
            << QStringLiteral("www.ex.test/a") << QStringLiteral("www.ex.test/a");
        QTest::newRow("other schemes are no links")
            << QStringLiteral("javascript:alert(1) file:///etc/passwd ftp://ex.test")
            << QStringLiteral("javascript:alert(1) file:///etc/passwd ftp://ex.test");
        QTest::newRow("scheme alone is no link")
            << QStringLiteral("https:// later") << QStringLiteral("https:// later");
        // A link may start in the middle of a word; no space or bracket is needed before the
        // scheme.
        QTest::newRow("link glued to a word")
            << QStringLiteral("смотриhttps://ex.test") << QStringLiteral("смотри[https://ex.test]");

        QTest::newRow("mention") << QStringLiteral("привет, @anna!")
                                 << QStringLiteral("привет, {@anna}!");
        QTest::newRow("mention at the start")
            << QStringLiteral("@anna_1 привет") << QStringLiteral("{@anna_1} привет");
        // The Latin "n" right before "@" keeps the whole address plain.
        QTest::newRow("e-mail holds no mention")
            << QStringLiteral("ivan@mail.ru") << QStringLiteral("ivan@mail.ru");
        // The second "@" follows the "a" of "anna", so the e-mail rule applies to it and "@bob"
        // stays plain.
        QTest::newRow("two names joined by @ link the first")
            << QStringLiteral("@anna@bob") << QStringLiteral("{@anna}@bob");
        QTest::newRow("mention in brackets")
            << QStringLiteral("(@anna)") << QStringLiteral("({@anna})");
        QTest::newRow("one letter is no mention")
            << QStringLiteral("@a и всё") << QStringLiteral("@a и всё");
        // Only the character before "@" differs in kind from the e-mail row: a Cyrillic "к" does
        // not block the mention as a Latin letter does.
        QTest::newRow("mention after a Cyrillic letter")
            << QString::fromUtf8("ник@anna") << QString::fromUtf8("ник{@anna}");
        // A name takes at most 32 characters. Of the 40 here the remaining 8 stay as plain text
        // instead of making the whole mention invalid.
        QTest::newRow("40 letters link the first 32")
            << QStringLiteral("@") + QString(40, u'x')
            << QStringLiteral("{@") + QString(32, u'x') + "}" + QString(8, u'x');
        // Links take precedence: an "@" within an address must not split it into two anchors.
        QTest::newRow("mention inside a link stays in the link")
            << QStringLiteral("https://ex.test/@anna") << QStringLiteral("[https://ex.test/@anna]");
        // Gives five pieces: mention, ": ", link, ", ", mention. The colon and the comma fall
        // outside the names and the address.
        QTest::newRow("link and mention together")
            << QStringLiteral("@bob: https://ex.test, @eve")
            << QStringLiteral("{@bob}: [https://ex.test], {@eve}");
    }
    void splitsLinksAndMentions() {
        QFETCH(QString, text);
        QFETCH(QString, picture);
        const QList<TextToken> tokens = tokenizeMessageText(text);
        QCOMPARE(pictureOf(tokens), picture);
        QCOMPARE(joined(tokens), text);  // nothing lost, nothing added
        // Two adjacent plain pieces would look like one in the picture, so they are searched for
        // here. Starting at 1 gives each piece a predecessor and skips an empty list.
        for (qsizetype i = 1; i < tokens.size(); ++i) {
            QVERIFY2(tokens[i].kind != TokenKind::plain || tokens[i - 1].kind != TokenKind::plain,
                     "neighbouring plain pieces are one piece");
        }
    }

    void richTextShowsMarkupLiterally_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mustContain");
        QTest::addColumn<QString>("mustNotContain");

        // Each row also holds a mention or a link, so the escaping is checked on text that really
        // gets anchors.
        QTest::newRow("tags around a mention")
            << QStringLiteral("<b>bold</b> @anna") << QStringLiteral("&lt;b&gt;bold&lt;/b&gt;")
            << QStringLiteral("<b>");
        // The quotes must be escaped too. With raw quotes the sender's own href would stand next
        // to the ones made for the pieces.
        QTest::newRow("an anchor written by the sender")
            << QStringLiteral("<a href=\"javascript:x\">tap</a> @anna")
            << QStringLiteral("&lt;a href=&quot;javascript:x&quot;&gt;")
            << QStringLiteral("href=\"javascript");
        // What the sender typed as "&amp;" must be shown as those five characters, so its "&" is
        // escaped once more and gives "&amp;amp;".
        QTest::newRow("entities stay written")
            << QStringLiteral("&amp; &lt; @anna") << QStringLiteral("&amp;amp; &amp;lt;")
            << QStringLiteral("&amp; &lt; @");
        QTest::newRow("an image tag")
            << QStringLiteral("<img src=x> @anna") << QStringLiteral("&lt;img src=x&gt;")
            << QStringLiteral("<img");
        // The tag must come out escaped whichever piece it falls into, the link or the plain text
        // after it.
        QTest::newRow("a link whose query looks like markup")
            << QStringLiteral("https://ex.test/?q=<b>") << QStringLiteral("&lt;b&gt;")
            << QStringLiteral("<b>");
        // The expected "</a>" right after the address shows that the whole query lies inside the
        // anchor, with its "&" escaped once.
        QTest::newRow("a link with an ampersand")
            << QStringLiteral("https://ex.test/?a=1&b=2") << QStringLiteral("a=1&amp;b=2</a>")
            << QStringLiteral("a=1&b=2");
    }
    void richTextShowsMarkupLiterally() {
        QFETCH(QString, text);
        QFETCH(QString, mustContain);
        QFETCH(QString, mustNotContain);
        const QString html = richTextOf(tokenizeMessageText(text), QColor(0x33, 0x66, 0x99));
        // The produced markup is the failure message, as the row's name alone would not show what
        // went wrong.
        QVERIFY2(html.contains(mustContain), qPrintable(html));
        QVERIFY2(!html.contains(mustNotContain), qPrintable(html));
    }

    void anchorsNameTheirPieceNotTheAddress() {
        // The pieces are "a " (0), the link (1), " b " (2) and the mention (3), hence the targets
        // "1" and "3" below. Plain pieces count as well.
        const QList<TextToken> tokens =
            tokenizeMessageText(QStringLiteral("a https://ex.test b @anna"));
        QVERIFY(hasActiveTokens(tokens));
        const QString html = richTextOf(tokens, QColor(0x33, 0x66, 0x99));
        QVERIFY2(html.contains(QStringLiteral("href=\"1\"")), qPrintable(html));
        QVERIFY2(html.contains(QStringLiteral("href=\"3\"")), qPrintable(html));
        // The address appears only as visible text. A tap hands back an index, which
        // MessageTextState::activate() looks up among its own pieces.
        QVERIFY(!html.contains(QStringLiteral("href=\"https")));
        // The colour passed in, 0x33, 0x66, 0x99, written as a hexadecimal triple.
        QVERIFY(html.contains(QStringLiteral("#336699")));
        // Without pre-wrap, rich text would collapse line breaks and runs of spaces that plain
        // text shows.
        QVERIFY(html.contains(QStringLiteral("white-space: pre-wrap")));
        QVERIFY(!hasActiveTokens(tokenizeMessageText(QStringLiteral("ivan@mail.ru"))));
    }
};

// No application object is created: nothing here waits for events or opens a window.
QTEST_APPLESS_MAIN(TestMessageTokens)
#include "test_message_tokens.moc"
