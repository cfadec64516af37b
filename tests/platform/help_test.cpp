// The help topics, their links, the search, and the help window's history.
#include "help.h"
#include "help_topics.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

namespace {

// Checks the help pages, which are Qt resources under :/help, and the window that shows them. Some
// tests read the pages directly and examine their links, titles and entities, and one calls
// help_search. The window tests first show a page, then fetch the window's widgets by object name
// and work them with synthetic mouse and key events, reading the result from the browser's source
// and text cursor. They share one fixture, because the window and the log of help requests live on
// between calls.
QStringList topic_files() {
    return QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

// A page that cannot be read gives an empty string, which the tests then report as a missing title
// or a missing link to the index.
QString topic_html(const QString& file_name) {
    QFile file(QStringLiteral(":/help/") + file_name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList links_of(const QString& html) {
    QStringList links;
    // Only values in double quotes are matched, so the pages have to write their links that way to
    // be checked.
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*\"([^\"]*)\""));
    for (auto match = href.globalMatch(html); match.hasNext();) links << match.next().captured(1);
    return links;
}

// The help window's widgets, found by the object names the window gives them.
struct HelpWidgets {
    QTextBrowser* browser = nullptr;
    QPushButton* back = nullptr;
    QPushButton* forward = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* find = nullptr;
    QPushButton* all_topics = nullptr;
    QListWidget* results = nullptr;
};

// Takes the first top-level window that contains a help_browser. Without one, all the pointers are
// null, and a single missing widget gives a null of its own, so callers assert what they use. The
// window owns the widgets, so the pointers end with it.
HelpWidgets help_widgets() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* browser = top->findChild<QTextBrowser*>(QStringLiteral("help_browser"));
        if (!browser) continue;
        // The values must stay in the order in which HelpWidgets declares its fields; swapping two
        // buttons would still compile.
        return {browser,
                top->findChild<QPushButton*>(QStringLiteral("help_back")),
                top->findChild<QPushButton*>(QStringLiteral("help_forward")),
                top->findChild<QLineEdit*>(QStringLiteral("help_search_field")),
                top->findChild<QPushButton*>(QStringLiteral("help_find")),
                top->findChild<QPushButton*>(QStringLiteral("help_search_all")),
                top->findChild<QListWidget*>(QStringLiteral("help_search_results"))};
    }
    return {};
}

// Gives only the last part of the address, such as 529.html, without folder or anchor.
std::string shown_page(const HelpWidgets& help) { return help.browser->source().fileName().toStdString(); }

// The point is in the widget's own coordinates. For a scrolling widget, pass its viewport, which
// is what receives the mouse events.
void click_at(QWidget* widget, QPoint at) {
    const QPointF local(at), global(widget->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // On release the left button is the one that changed but is no longer held, so the set of held
    // buttons is empty.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Clicks the first link to `href` in the page shown, as the user would.
void click_link(QTextBrowser* browser, const QString& href) {
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The cursor goes one character into the fragment so that the click lands inside the
            // link and not on its edge, which takes at least two characters.
            if (fragment.charFormat().anchorHref() != href || fragment.length() < 2) continue;
            QTextCursor inside(browser->document());
            inside.setPosition(fragment.position() + 1);
            browser->setTextCursor(inside);
            // Scrolling has to come before cursorRect, whose result is relative to the visible
            // part of the page.
            browser->ensureCursorVisible();
            click_at(browser->viewport(), browser->cursorRect(inside).center());
            return;
        }
    // Reached only when no fragment matched. The failure is recorded but the test runs on, so
    // later page checks may fail as well.
    ADD_FAILURE() << "no link to " << href.toStdString() << " in " << browser->source().toString().toStdString();
}

// Sends the key straight to the widget, so it does not need to have the keyboard focus.
void press_enter(QWidget* widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

class HelpWindowTest : public testing::Test {
protected:
    // Runs after a failed assertion too, so each test begins with no window, no page history and
    // an empty request log.
    void TearDown() override {
        shut_down_help();
        clear_help_requests();
    }
};

TEST_F(HelpWindowTest, EveryContextNumberShowsItsTopic) {
    for (int context : help_topics) {
        ASSERT_TRUE(show_help_topic(nullptr, context)) << context;
        EXPECT_EQ(shown_page(help_widgets()), std::to_string(context) + ".html");
    }
    ASSERT_TRUE(show_help_index(nullptr));
    EXPECT_EQ(shown_page(help_widgets()), "index.html");
    EXPECT_FALSE(help_topic_exists(999));
    // An unknown number must be refused without touching the window, which keeps the index on
    // show.
    EXPECT_FALSE(show_help_topic(nullptr, 999));
    EXPECT_EQ(shown_page(help_widgets()), "index.html");
}

TEST(HelpTopics, EveryLinkLeadsToATopicAndTheIndexToAllOfThem) {
    const QStringList files = topic_files();
    // Without this check, an empty list of files would let the loop below pass without testing
    // anything.
    ASSERT_TRUE(files.contains(QStringLiteral("index.html")));
    for (const QString& file : files) {
        const QString html = topic_html(file);
        const QStringList links = links_of(html);
        for (const QString& link : links) {
            // Resolves the link against its own page, as the browser would: 530.html becomes
            // qrc:/help/530.html, and a bare anchor leads back to the same page.
            const QUrl target = QUrl(QStringLiteral("qrc:/help/") + file).resolved(QUrl(link));
            // QFile wants the resource form, so a colon is put before the path, giving
            // :/help/530.html.
            const QString resource = QLatin1Char(':') + target.path();
            EXPECT_TRUE(target.scheme() == QLatin1String("qrc") && QFile::exists(resource))
                << file.toStdString() << " links to " << link.toStdString();
            // Anchors are looked up only in pages that exist, so a missing page is reported once
            // and not twice.
            if (target.hasFragment() && QFile::exists(resource)) {
                const QString anchor = target.fragment();
                const QString page = topic_html(QFileInfo(resource).fileName());
                EXPECT_TRUE(page.contains(QStringLiteral("name=\"%1\"").arg(anchor)) ||
                            page.contains(QStringLiteral("id=\"%1\"").arg(anchor)))
                    << file.toStdString() << " links to the missing anchor " << link.toStdString();
            }
        }
        if (file == QLatin1String("index.html")) {
            for (const QString& other : files) {
                if (other != file) {
                    // Compares the link text as written, so a link to a page with an anchor added
                    // does not count as the index entry for it.
                    EXPECT_TRUE(links.contains(other)) << "the index does not link to " << other.toStdString();
                }
            }
        } else {
            EXPECT_TRUE(links.contains(QStringLiteral("index.html"))) << file.toStdString() << " has no way back";
        }
    }
}

TEST(HelpTopics, EveryTopicHasATitleAndNoUnknownEntity) {
    // Converting the page to plain text decodes the entities Qt knows. Whatever still has the form
    // of an ampersand, a name and a semicolon would be seen by the reader as raw text.
    static const QRegularExpression entity(QStringLiteral("&#?[A-Za-z0-9]+;"));
    for (const QString& file : topic_files()) {
        QTextDocument document;
        document.setHtml(topic_html(file));
        EXPECT_FALSE(document.metaInformation(QTextDocument::DocumentTitle).isEmpty()) << file.toStdString();
        const auto stray = entity.match(document.toPlainText());
        EXPECT_FALSE(stray.hasMatch()) << file.toStdString() << " shows " << stray.captured().toStdString();
    }
}

TEST(HelpSearch, FindsTheTopicsThatContainTheText) {
    std::vector<std::string> every_topic;
    // The search returns base names such as 530, and the lists are compared in order, so this one
    // follows the name order of topic_files.
    for (const QString& file : topic_files()) every_topic.push_back(QFileInfo(file).completeBaseName().toStdString());
    struct Case {
        const char* text;
        std::vector<std::string> pages;
    };
    const Case cases[] = {
        {"Lloyd-Max", {"530"}},
        {"  NYQUIST ", {"528"}},     // case and surrounding blanks do not matter
        {"moir\u00e9", {"528"}},     // written as an entity, found as the letter
        {"SEQUDIR", {"514"}},
        {"Contents", every_topic},  // every topic's way back
        {"xylophone", {}},
        {"", {}},
        {"   ", {}},
    };
    // A text that is empty or all blanks must find nothing, although it could be said to occur in
    // every page.
    for (const Case& c : cases) EXPECT_EQ(help_search(c.text), c.pages) << '"' << c.text << '"';
}

TEST_F(HelpWindowTest, FindVisitsEveryOccurrenceInTheTopicAndStartsAgainAtTheTop) {
    ASSERT_TRUE(show_help_topic(nullptr, help_subsample));
    const HelpWidgets help = help_widgets();
    ASSERT_TRUE(help.field && help.find);
    const QString word = QStringLiteral("hamming");
    // Counted in the text as displayed and without regard to case, so it is the number of hits
    // that stepping through the page must visit.
    const auto occurrences = help.browser->toPlainText().count(word, Qt::CaseInsensitive);
    // With fewer than two hits, neither moving on nor starting again could be told from standing
    // still.
    ASSERT_GE(occurrences, 2);
    help.field->setText(word);
    std::vector<int> starts;
    for (qsizetype k = 0; k < occurrences; ++k) {
        press_enter(help.field);
        const QTextCursor found = help.browser->textCursor();
        EXPECT_EQ(found.selectedText().toLower(), word);
        if (!starts.empty()) {
            // Strictly greater, so a search that finds the same place again fails.
            EXPECT_GT(found.selectionStart(), starts.back());
        }
        starts.push_back(found.selectionStart());
    }
    // Uses the button where the loop used Enter, so both must continue the same search.
    help.find->click();  // past the last one: the first again
    EXPECT_EQ(help.browser->textCursor().selectionStart(), starts.front());

    help.field->setText(QStringLiteral("Lloyd-Max"));  // not in this topic: the selection stays
    press_enter(help.field);
    EXPECT_EQ(help.browser->textCursor().selectionStart(), starts.front());
    EXPECT_EQ(help.browser->textCursor().selectedText().toLower(), word);
}

TEST_F(HelpWindowTest, AllTopicsListsTheMatchesAndAClickOpensOne) {
    ASSERT_TRUE(show_help_index(nullptr));
    const HelpWidgets help = help_widgets();
    ASSERT_TRUE(help.field && help.all_topics && help.results);

    // A search without matches comes first and must leave the list hidden; the next one has to
    // bring it up.
    help.field->setText(QStringLiteral("xylophone"));
    help.all_topics->click();
    EXPECT_EQ(help.results->count(), 0);
    EXPECT_FALSE(help.results->isVisible());

    help.field->setText(QStringLiteral("Lloyd-Max"));
    help.all_topics->click();
    ASSERT_EQ(help.results->count(), 1);
    ASSERT_TRUE(help.results->isVisible());
    // The list shows the title of a topic, not its file name, though the click below opens
    // 530.html.
    EXPECT_EQ(help.results->item(0)->text(), QStringLiteral("Differential PCM (DPCM)"));

    // Item rectangles are relative to the viewport of the list, so the click goes there.
    click_at(help.results->viewport(), help.results->visualItemRect(help.results->item(0)).center());
    EXPECT_EQ(shown_page(help), "530.html");
    // Opening a result also selects the searched text in the new page, so the reader lands on the
    // match.
    EXPECT_EQ(help.browser->textCursor().selectedText(), QStringLiteral("Lloyd-Max"));
    // A page opened from the results joins the history just like a followed link.
    help.back->click();
    EXPECT_EQ(shown_page(help), "index.html");
}

TEST_F(HelpWindowTest, BackAndForwardRetraceTheLinksFollowed) {
    ASSERT_TRUE(show_help_index(nullptr));
    const HelpWidgets help = help_widgets();
    ASSERT_TRUE(help.back && help.forward);
    // The first page shown has nothing before it, so Back starts out disabled.
    EXPECT_FALSE(help.back->isEnabled());

    click_link(help.browser, QStringLiteral("529.html"));
    EXPECT_EQ(shown_page(help), "529.html");
    click_link(help.browser, QStringLiteral("544.html"));
    EXPECT_EQ(shown_page(help), "544.html");
    EXPECT_TRUE(help.back->isEnabled());
    // A newly followed link is the end of the history, so there is nothing to go forward to.
    EXPECT_FALSE(help.forward->isEnabled());

    help.back->click();
    EXPECT_EQ(shown_page(help), "529.html");
    help.back->click();
    EXPECT_EQ(shown_page(help), "index.html");
    EXPECT_FALSE(help.back->isEnabled());
    help.forward->click();
    EXPECT_EQ(shown_page(help), "529.html");
    // The history is index, 529, 544. Going back twice and forward once stops at 529, with 544
    // still ahead.
    EXPECT_TRUE(help.forward->isEnabled());
}

}  // namespace
