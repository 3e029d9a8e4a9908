// The card rig keeps its card link off the machine's network, and its /tmp off the machine's; a
// test run as a user takes the rig's pcscd, root's, for one that runs; a test without its card
// stack skips, and under CI fails.
#include "support/CardRig.h"

#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/CardStackTest.h"
#include "support/LoopbackPorts.h"
#include "support/TemporaryFolder.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::TestPartResult;

namespace {

// The names of the network interfaces in the /proc/PID/net folder given.
std::vector<std::string> Interfaces(const std::string& procNet) {
    std::ifstream file(procNet + "/dev");
    std::vector<std::string> names;
    std::string line;
    for (int header = 0; header < 2 && std::getline(file, line); ++header) {
    }
    while (std::getline(file, line)) {
        const std::size_t begin = line.find_first_not_of(' ');
        const std::size_t colon = line.find(':');
        if (begin != std::string::npos && colon != std::string::npos && begin < colon) {
            names.push_back(line.substr(begin, colon - begin));
        }
    }
    return names;
}

// The readers' driver listens on every interface of its network, with a card in the reader or
// not; that network is the rig's own, not the machine's, and its only interface is the loopback
// one.
class CardRig : public card_rig::StackTest<> {};

TEST_F(CardRig, NothingOfItListensBeyondLoopback) {
    const card_rig::CardSimulator card(card_rig::kReader0, "postal");
    ASSERT_TRUE(card.Inserted());
    ASSERT_FALSE(card_rig::MachineNetwork().empty());
    EXPECT_NE(std::filesystem::read_symlink("/proc/self/ns/net").string(),
              card_rig::MachineNetwork());
    EXPECT_THAT(Interfaces("/proc/self/net"), ElementsAre("lo"));
    for (const card_rig::VirtualReader& reader : {card_rig::kReader0, card_rig::kReader1}) {
        EXPECT_FALSE(ListeningAddresses(reader.port).empty()) << reader.name;
    }
}

// The rig's /tmp is a fresh one: all it holds at the start are the folders bound in from the
// machine's /tmp when the checkout lies there (each on a file system other than the fresh /tmp).
TEST_F(CardRig, ItsTmpIsItsOwn) {
    struct stat tmp {};
    ASSERT_EQ(stat("/tmp", &tmp), 0);
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator("/tmp")) {
        struct stat status {};
        ASSERT_EQ(stat(entry.path().c_str(), &status), 0);
        EXPECT_NE(status.st_dev, tmp.st_dev) << entry.path() << ": the machine's /tmp";
    }
}

// A user id with no rights of root's.
constexpr uid_t kNobody = 65534;

// A process of another user than the one card_rig::Unavailable() is asked as (see UnavailableFor):
// as root this test itself, else pid 1 when it is not this user's; -1 when there is none.
pid_t AnotherUsersProcess() {
    if (geteuid() == 0) {
        return getpid();
    }
    struct stat init {};
    return stat("/proc/1", &init) == 0 && init.st_uid != geteuid() ? 1 : -1;
}

// A process that has ended and been reaped.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

// What card_rig::Unavailable() says of a rig's state folder whose pcscd.pid names `pcscd`, asked
// from a child process; as root, the child first drops to kNobody.
std::string UnavailableFor(pid_t pcscd) {
    const TemporaryFolder state;
    std::ofstream(state.File("pcscd.pid")) << pcscd << '\n';
    std::filesystem::permissions(
        state.Path(), std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
        std::filesystem::perm_options::add);
    int channel[2];
    if (pipe(channel) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const bool dropped = geteuid() != 0 || (setgroups(0, nullptr) == 0 &&
                                                setresgid(kNobody, kNobody, kNobody) == 0 &&
                                                setresuid(kNobody, kNobody, kNobody) == 0);
        setenv("ATM_CARD_RIG_DIR", state.Path().c_str(), 1);
        const std::string said = dropped ? card_rig::Unavailable() : "root's rights not dropped";
        const bool written =
            write(channel[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    std::string said;
    char buffer[256];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return said;
}

// A pcscd of another user runs (kill answers EPERM); an ended one does not (ESRCH).
TEST(CardRigState, APcscdOfAnotherUserRunsAnEndedOneDoesNot) {
    const pid_t otherUsers = AnotherUsersProcess();
    if (otherUsers < 0) {
        GTEST_SKIP() << "no process of another user to name";
    }
    EXPECT_EQ(UnavailableFor(otherUsers), "") << "process " << otherUsers;
    EXPECT_EQ(UnavailableFor(EndedProcess()), "the rig's pcscd is not running");
}

// An environment variable set (or, with no value, unset) for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* const before = std::getenv(name)) {
            before_ = before;
        }
        Set(value);
    }
    ~ScopedVariable() { Set(before_ ? before_->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const char* value) const {
        value != nullptr ? setenv(name_, value, 1) : unsetenv(name_);
    }

    const char* name_;
    std::optional<std::string> before_;
};

// A card-stack fixture whose set-up a test runs by hand.
class StackFixture : public card_rig::StackTest<> {
public:
    using StackTest::SetUp;

private:
    void TestBody() override {}
};

// In a rig whose state says there is no card stack, a card-stack test skips, saying why; under CI,
// where a test that cannot run fails, it fails, saying why.
TEST(CardRigState, ATestWithoutItsStackSkipsAndUnderCiFails) {
    struct Case {
        const char* ci;  // null: unset
        TestPartResult::Type recorded;
    };
    const Case cases[] = {
        {nullptr, TestPartResult::kSkip},
        {"false", TestPartResult::kSkip},
        {"true", TestPartResult::kFatalFailure},
    };
    const TemporaryFolder state;
    std::ofstream(state.File("unavailable")) << "no pcscd for this test\n";
    const ScopedVariable rig("ATM_CARD_RIG_DIR", state.Path().c_str());
    for (const Case& c : cases) {
        const ScopedVariable ci("CI", c.ci);
        ::testing::TestPartResultArray results;
        {
            const ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD,
                &results);
            StackFixture().SetUp();
        }
        const std::string name = c.ci != nullptr ? std::string("CI=") + c.ci : "CI unset";
        ASSERT_EQ(results.size(), 1) << name;
        EXPECT_EQ(results.GetTestPartResult(0).type(), c.recorded) << name;
        EXPECT_THAT(results.GetTestPartResult(0).message(), HasSubstr("no pcscd for this test"))
            << name;
    }
}

}  // namespace
