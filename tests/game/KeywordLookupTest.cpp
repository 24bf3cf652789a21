/*
 * Runs words the local dictionary lacks through the online lookup, against a small HTTP server on
 * the loopback. A test registers answers by word, submits a word through the dialog, then waits
 * until the request is finished and the progress indicator gone, and checks sounds, score and
 * error text. The server handles requests on threads of its own, so its answers and the list of
 * words asked for are shared under a mutex. Network time is real while the game's time is stepped,
 * which is why waiting runs frames against a wall-clock deadline.
 */
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GameFixture.h"
#include "engine/core/Scheduler.h"
#include "engine/net/HttpClient.h"
#include "game/CounterObject.h"
#include "game/InputDialog.h"
#include "game/ProgressIndicator.h"

using namespace gametest;

namespace {

using Strings = std::vector<std::string>;

// A port on 127.0.0.1 on which nothing listens.
int closedPort() {
    // Binding with the port left at zero makes the system choose a free one; getsockname() tells
    // which, and closing the socket leaves it without a listener, so a connection is refused.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The port is stored in network byte order.
    return ntohs(addr.sin_port);
}

// A keyword service of our own on the loopback: each word has its answer.
class KeywordServer {
public:
    // The defaults serve a word without a registered answer: status 200 and an empty body.
    struct Answer {
        int status = 200;
        std::string body;
        int delayMs = 0;
    };
    KeywordServer() {
        m_server.Get("/keyword", [this](const httplib::Request& req, httplib::Response& res) {
            Answer answer;
            {
                // The lock covers only the bookkeeping. The answer is copied out so that a delayed
                // one does not sleep with the mutex held and stall answer() or words() in the
                // test.
                std::lock_guard<std::mutex> lock(m_mutex);
                // The parameter arrives already percent-decoded, so words() lists what the game
                // meant to send.
                m_words.push_back(req.get_param_value("word"));
                auto it = m_answers.find(req.get_param_value("word"));
                if (it != m_answers.end()) answer = it->second;
            }
            if (answer.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
            res.status = answer.status;
            res.set_content(answer.body, "application/rss+xml; charset=utf-8");
        });
        // One request a connection: stopping then waits for no idle client.
        m_server.set_keep_alive_max_count(1);
        // Binding here, before the thread starts, makes the port known by the time endpoint() is
        // asked. The constructor then waits for the loop to run, since a stop() that came earlier
        // would have nothing to stop.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~KeywordServer() {
        // The thread uses the members through this, so it has to be joined before they are
        // destroyed.
        m_server.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    void answer(const std::string& word, Answer a) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers[word] = std::move(a);
    }
    Strings words() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_words;
    }
    std::string endpoint() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    // Guards m_answers and m_words, which the test and the request handlers both touch.
    std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    Strings m_words;
};

std::string feed(const std::string& items) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rdf:RDF>\n" + items + "</rdf:RDF>\n";
}

class KeywordLookupTest : public GameTest {
protected:
    void SetUp() override {
        // The base points the endpoint at a dead port, so ours has to be set after it.
        GameTest::SetUp();
        setKeywordEndpoint(server.endpoint());
    }
    // Frames until the online answer has been handled (real time bounded).
    void waitForAnswer() {
        // An empty request queue is not enough: the indicator must be gone too, which shows the
        // game has dealt with the answer. After ten seconds the loop just ends and leaves the
        // failing to the test's own checks.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline &&
               (engine::HttpClient::getInstance()->pendingCount() > 0 || find<ProgressIndicator>(running()))) {
            engine.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Lets the animations that follow the answer run out.
        engine.pump(0.3);
    }
    InputDialog* dialog() { return find<InputDialog>(running()); }
    int score() { return find<CounterObject>(running())->getCount(); }
    std::string errorText() {
        auto* label = find<engine::Label>(dialog(), [](engine::Label* l) {
            return l->getTextColor() == engine::Color4(255, 0, 0, 255);
        });
        // Keeps a missing label apart from one that is there but emptied.
        return label ? label->getText() : "<none>";
    }
    KeywordServer server;
};

TEST_F(KeywordLookupTest, AnswersAreJudgedOrReported) {
    const std::string item1 = "<item><title>尻取り</title><hatena:furigana>しりとり</hatena:furigana></item>\n";
    const std::string item2 = "<item><title>胡麻</title><hatena:furigana>ごま</hatena:furigana></item>\n";
    // The rows cover which readings count: the first element wins, while one broken by a newline
    // or left empty counts as not found. The server error carries a good element in its body to
    // show that the status decides.
    const struct {
        const char* name;
        int status;
        std::string body;
        bool afterFirstWord;    // the chain already ends in り
        const char* errorKey;   // null: accepted, dialog closed
        const char* sound;
    } cases[] = {
        {"first element of several", 200, feed(item1 + item2), false, nullptr, "se_answer_right_0.mp3"},
        {"no element", 200, feed("<item><title>x</title></item>\n"), false, "INPUT_DIALOG_ERROR_TYPE_NOT_EXIST",
         "se_answer_wrong_0.mp3"},
        {"element split over two lines", 200, feed("<hatena:furigana>しり\nとり</hatena:furigana>\n"), false,
         "INPUT_DIALOG_ERROR_TYPE_NOT_EXIST", "se_answer_wrong_0.mp3"},
        {"empty element", 200, feed("<hatena:furigana></hatena:furigana>\n"), false,
         "INPUT_DIALOG_ERROR_TYPE_NOT_EXIST", "se_answer_wrong_0.mp3"},
        {"reading that does not connect", 200, feed(item2), true, "INPUT_DIALOG_ERROR_TYPE_NOT_INITIAL",
         "se_answer_wrong_0.mp3"},
        {"server error", 500, "keyword data unavailable\n<hatena:furigana>しりとり</hatena:furigana>\n", false,
         "INPUT_DIALOG_ERROR_TYPE_TIMEOUT", "se_answer_wrong_0.mp3"},
    };
    // Answers land at a frame boundary, as in a headless run, never inside the
    // frames of the tap itself, however the threads are scheduled.
    engine.context().scheduler().holdHandOvers(true);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh word for each case, 未知語0, 未知語1 and so on, is absent from the dictionary and has
        // its own answer on the server.
        const std::string word = "未知語" + std::to_string(n++);
        server.answer(word, {c.status, c.body, 0});
        MainScene* scene = startGame();
        // Judged directly, this sets the tail to り without a lookup, so the reading ごま is refused.
        // It also scores a point, hence the score is read afterwards.
        if (c.afterFirstWord) scene->judge(true, "しりとり", "しりとり", true);
        const int before = score();
        pressAddWord();
        engine.pump(0.3);
        engine::Director::getInstance()->getTextInput()->commitText(word);
        // Pressing the add-word button plays a sound once a word has been accepted; dropping it
        // leaves only the judgement's sound.
        engine.clearEvents();
        tapNode(findButton(text("BTN_TITLE_ADD")));
        EXPECT_NE(nullptr, find<ProgressIndicator>(dialog())) << "the indicator covers the dialog";
        waitForAnswer();

        EXPECT_EQ(nullptr, find<ProgressIndicator>(running()));
        EXPECT_EQ(Strings{c.sound}, sounds());
        if (c.errorKey) {
            EXPECT_EQ(text(c.errorKey), errorText());
            EXPECT_TRUE(dialog()->isVisible());
            EXPECT_EQ(before, score());
        } else {
            EXPECT_EQ("", errorText());
            EXPECT_FALSE(dialog()->isVisible());
            EXPECT_EQ(before + 1, score());
            // The row shows the reading from the feed, not the word typed.
            EXPECT_NE(nullptr, findText("しりとり"));
        }
    }
}

TEST_F(KeywordLookupTest, ARefusedConnectionIsReportedAndTheGameGoesOn) {
    // Replaces the server's endpoint set in SetUp().
    setKeywordEndpoint("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
    startGame();
    submit("未知語");
    waitForAnswer();
    EXPECT_EQ(text("INPUT_DIALOG_ERROR_TYPE_TIMEOUT"), errorText());
    EXPECT_EQ(Strings{"se_answer_wrong_0.mp3"}, sounds());
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_TRUE(find<engine::EditBox>(dialog())->isFocused()) << "the keyboard is reopened";
    EXPECT_EQ(nullptr, find<ProgressIndicator>(running()));
}

TEST_F(KeywordLookupTest, TheWordTravelsPercentEncoded) {
    // Unencoded, & would end the parameter and # would start the fragment; ん becomes its three
    // UTF-8 bytes E3 82 93, and a space is written %20, not a plus sign.
    const std::string word = "a&b #?c=ん";
    EXPECT_EQ(server.endpoint() + "keyword?word=a%26b%20%23%3Fc%3D%E3%82%93&mode=rss&ie=utf8",
              InputDialog::keywordUrl(word));
    // An endpoint written without its closing slash names the same place.
    std::string bare = server.endpoint();
    bare.pop_back();
    setKeywordEndpoint(bare);
    EXPECT_EQ(server.endpoint() + "keyword?word=a&mode=rss&ie=utf8", InputDialog::keywordUrl("a"));
    setKeywordEndpoint(server.endpoint());
    startGame();
    submit(word);
    waitForAnswer();
    // The server saw exactly one request, decoded back to the word as typed.
    EXPECT_EQ(Strings{word}, server.words());
}

TEST_F(KeywordLookupTest, TheIndicatorBlocksTouchesUntilTheAnswer) {
    // The delay keeps the request open while the close button is tapped.
    server.answer("遅い語", {200, feed("<hatena:furigana>しりとり</hatena:furigana>\n"), 400});
    startGame();
    submit("遅い語");
    ASSERT_NE(nullptr, find<ProgressIndicator>(running()));
    engine.clearEvents();
    tapNode(findButton(text("BTN_TITLE_CLOSE")));
    // A close that got through would have played its sound.
    EXPECT_TRUE(sounds().empty());
    EXPECT_TRUE(dialog()->isVisible());
    waitForAnswer();
    EXPECT_EQ(1, score());
    EXPECT_FALSE(dialog()->isVisible());
    // Once the indicator is gone, touches reach the game again.
    tapNode(findButtonImage("btn_game_finish.png"));
    EXPECT_NE(nullptr, find<engine::Node>(running(), [](engine::Node* n) {
                  return std::string(n->getTypeName()) == "ResultCutin";
              }));
}

TEST_F(KeywordLookupTest, AnAnswerAfterTheGameIsGoneIsDropped) {
    server.answer("遅い語", {200, feed("<hatena:furigana>しりとり</hatena:furigana>\n"), 300});
    startGame();
    submit("遅い語");
    ASSERT_NE(nullptr, find<ProgressIndicator>(running()));
    // The scene is replaced while the request is still under way.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    engine.pump(0.1);  // the game scene is torn down
    engine.clearEvents();
    // The indicator went with its scene, so here the count of pending requests alone keeps the
    // wait going.
    waitForAnswer();
    EXPECT_EQ(0, engine::HttpClient::getInstance()->pendingCount());
    EXPECT_TRUE(sounds().empty()) << "nothing was judged";
}

}  // namespace
