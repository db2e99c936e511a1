// Links open only as https and reach the opener as one argument with no shell between; the
// data folder and every file in it are owner-only; the player's name never reaches analytics.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/data_dir.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"
#include "engine/ui.hpp"
#include "game/shell/links.hpp"
#include "tests/hardening/run_helpers.hpp"

namespace hardening {
namespace {

std::vector<nlohmann::json> traceEvents(const fs::path& trace, const std::string& kind) {
    std::vector<nlohmann::json> out;
    for (const auto& line : lines(readFile(trace))) {
        auto event = nlohmann::json::parse(line);
        // The event is not const, so a line without "ev" gains a null there, which compares
        // unequal to the kind and is skipped. A line that is not JSON makes parse throw, and the
        // test fails.
        if (event["ev"] == kind) out.push_back(std::move(event));
    }
    return out;
}

/// A headless run that presses each named button once the menu is up.
RunResult runPressingInMenu(const fs::path& data, const fs::path& trace,
                            std::vector<std::string> buttons) {
    {
        // The block ends before the run starts, so this store is closed when the run opens the
        // same settings.db.
        vr::Log log;
        vr::SettingsStore store(log);
        store.open(data / "settings.db");
        store.setInt("Getinfo", 1);  // no privacy panel over the menu
    }
    app::RunHooks hooks;
    // The buttons are captured by reference, which holds because runHeadless returns before this
    // function does. The pressed flag lives in the closure itself, hence mutable.
    hooks.beforeFrame = [&, pressed = false](vr::Engine& e) mutable {
        // The hook runs before every frame, but the flag lets the presses through once: four names
        // give four clicks, not four per frame. If the menu never comes up nothing is pressed and
        // nothing fails here, so callers must count the events.
        if (pressed || e.activeSceneName() != "Van_menu") return;
        for (const auto& name : buttons)
            EXPECT_EQ(e.world<vr::UiSystem>().press(name), vr::PressResult::Clicked) << name;
        pressed = true;
    };
    return runHeadless({"--seconds", "14", "--data-dir", data.string(), "--trace", trace.string()},
                       hooks);
}

// ---- links ----

TEST(Links, TheMenuOpensOnlyHttpsAddresses) {
    const fs::path data = freshDir();
    const auto run =
        runPressingInMenu(data, data / "trace.jsonl", {"Rateus", "Moregame", "Privacy", "AD"});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const auto opened = traceEvents(data / "trace.jsonl", "open_url");
    // One event per button. Without the count, a run that opened nothing would pass the loop
    // below.
    ASSERT_EQ(opened.size(), 4u);
    for (const auto& event : opened) {
        const std::string url = event["url"];
        EXPECT_TRUE(url.starts_with("https://")) << url;
        EXPECT_TRUE(vr::isOpenableUrl(url)) << url;
    }
}

TEST(Links, APlainHttpSettingIsRefusedNotOpened) {
    const fs::path data = freshDir();
    // linkSettings() hands out shared state, so the test keeps a copy and puts it back right after
    // the run, ahead of the first ASSERT. A failing ASSERT returns at once and would leave the
    // http addresses to later tests.
    const game::LinkSettings saved = game::linkSettings();
    game::linkSettings().storeAddress = "http://play.example.com";
    // Capitals, so the refusal is also checked for a scheme that is not in lower case.
    game::linkSettings().makerSite = "HTTP://maker.example.com";
    const auto run = runPressingInMenu(data, data / "trace.jsonl", {"Rateus", "Privacy"});
    game::linkSettings() = saved;
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(traceEvents(data / "trace.jsonl", "open_url").empty());
    // Two buttons, two refusals, two lines. Every error line of the run is counted, so an
    // unrelated error fails this as well.
    EXPECT_EQ(errorLines(run.stderrText).size(), 2u) << run.stderrText;

    vr::Log log;
    // The same refusal asked of the platform service directly, without the menu. The opener named
    // here would succeed if run, so a false result does not come from a failing program.
    vr::SystemPlatformServices system(log, "/bin/true");
    vr::LogCapture capture(log);
    EXPECT_FALSE(system.openUrl("http://example.com/"));
    EXPECT_TRUE(capture.contains("only https links"));
}

// A shell would run what follows ';' and inside $( ): the opener gets the url as one argument.
TEST(Links, TheOpenerGetsTheUrlAsOneArgumentWithNoShell) {
    const fs::path dir = freshDir();
    const fs::path out = dir / "argv.txt";
    const fs::path opener = dir / "opener";
    // The script writes the argument count and then each argument on its own line. It writes to a
    // .part file and renames it, so once argv.txt exists it is complete and the wait below cannot
    // read half of it.
    writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " + out.string() + ".part\nmv " +
                          out.string() + ".part " + out.string() + "\n");
    fs::permissions(opener, fs::perms(0700));
    const std::string planted = (dir / "planted").string();
    // $IFS stands where a shell command needs a space, so the url itself holds none. A shell that
    // expanded either part would create the planted file.
    const std::string url =
        "https://example.com/?a=1;touch$IFS" + planted + "&b=$(touch$IFS" + planted + ")'";
    ASSERT_TRUE(vr::isOpenableUrl(url));

    vr::Log log;
    vr::SystemPlatformServices system(log, opener.string());
    ASSERT_TRUE(system.openUrl(url));
    // openUrl may return before the script has finished, so wait up to 500 x 10 ms, five seconds.
    // If the file never comes, the comparison below fails.
    for (int i = 0; i < 500 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(readFile(out), "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(planted));
}

// ---- file modes ----

/// Creation modes must not lean on the umask.
class OpenUmask {
public:
    // With a mask of 0 the mode on disk is exactly the one asked for at creation. Under a mask of
    // 077 a file created with 0666 would show 0600 and pass. The mask belongs to the whole
    // process, so the destructor restores it, also when an ASSERT leaves early.
    OpenUmask() : previous_(::umask(0)) {}
    ~OpenUmask() { ::umask(previous_); }

private:
    mode_t previous_;
};

TEST(FileModes, TheDataFolderAndEveryFileInItAreOwnerOnly) {
    // freshDir creates its own folder, so the data folder is a child that does not exist yet. The
    // run has to create it, and the mode checked is the run's own.
    const fs::path data = freshDir() / "vanride";
    {
        OpenUmask open;
        const auto run = runHeadless({"--seconds", "14", "--data-dir", data.string()},
                                     {.onStart = {}, .beforeFrame = [](vr::Engine& e) {
                                          // Written while the store is still open.
                                          e.settings().setInt("probe", 1);
                                      }});
        ASSERT_EQ(run.status, 0) << run.stderrText;
    }
    EXPECT_EQ(modeOf(data), 0700);
    EXPECT_EQ(modeOf(data / "settings.db"), 0600);
    EXPECT_EQ(modeOf(data / "analytics.jsonl"), 0600);

    // While open, the store's -wal and -shm take the database file's mode.
    OpenUmask open;
    vr::Log log;
    vr::SettingsStore store(log);
    ASSERT_TRUE(store.open(data / "settings.db"));
    // SQLite keeps these side files while the database is in use and normally removes them at the
    // last close, so they are checked with the store open and after a write. A missing file gives
    // -1 and fails.
    store.setInt("coins", 1);
    EXPECT_EQ(modeOf(data / "settings.db-wal"), 0600);
    EXPECT_EQ(modeOf(data / "settings.db-shm"), 0600);
}

TEST(FileModes, LooserExistingFilesAreTightenedAtOpenAndKeepTheirContents) {
    const fs::path data = freshDir();
    {
        vr::Log log;
        vr::SettingsStore store(log);
        ASSERT_TRUE(store.open(data / "settings.db"));
        store.setInt("coins", 77);
    }
    writeFile(data / "analytics.jsonl", "{\"name\":\"old\"}\n");
    // Both modes differ from 0600, so finding 0600 afterwards shows that the run changed them.
    fs::permissions(data / "settings.db", fs::perms(0664));
    fs::permissions(data / "analytics.jsonl", fs::perms(0644));
    fs::permissions(data, fs::perms(0700));
    const auto run = runHeadless({"--frames", "5", "--data-dir", data.string()});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(modeOf(data / "settings.db"), 0600);
    EXPECT_EQ(modeOf(data / "analytics.jsonl"), 0600);
    // Only the start is compared, since the run may append events of its own after the old line.
    EXPECT_TRUE(readFile(data / "analytics.jsonl").starts_with("{\"name\":\"old\"}\n"));
    vr::Log log;
    vr::SettingsStore store(log);
    ASSERT_TRUE(store.open(data / "settings.db"));
    EXPECT_EQ(store.getInt("coins"), 77);
}

// ---- what analytics carries ----

TEST(Analytics, ThePlayersNameNeverReachesTheEventLog) {
    const fs::path data = freshDir();
    const std::string name = "Zebediah Quillfeather";
    {
        vr::Log log;
        vr::SettingsStore store(log);
        ASSERT_TRUE(store.open(data / "settings.db"));
        store.setInt("Getinfo", 1);
        store.setInt("UserProfileInfo", 1);
        store.setString("UserName", name);
    }
    const fs::path trace = data / "trace.jsonl";
    // The menu twice (rewards collected) and the last level between: every kind of event.
    const auto run = runHeadless({"--autoplay", "--autoplay-rewards", "--level", "4", "--data-dir",
                                  data.string(), "--trace", trace.string()});
    ASSERT_EQ(run.status, 0) << run.stderrText;
    const std::string events = readFile(data / "analytics.jsonl");
    // An empty log would pass the search for the name, so some events must be there first.
    EXPECT_GE(lines(events).size(), 3u);
    // Searching for the first name alone also finds an event that carries only part of the name.
    EXPECT_EQ(events.find("Zebediah"), std::string::npos);
    for (const auto& event : traceEvents(trace, "analytics"))
        EXPECT_EQ(event.dump().find("Zebediah"), std::string::npos) << event.dump();
    const auto properties = traceEvents(trace, "analytics_user_property");
    ASSERT_FALSE(properties.empty()) << "the run set no user property";
    // Any other user property fails here, whatever its value, so adding one means revisiting this
    // test.
    for (const auto& property : properties) EXPECT_EQ(property["name"], "sign_up_method");
}

}  // namespace
}  // namespace hardening
