#include "core/CNameCheck.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// "failed to open file: <name>: <reason>", or "" when the check passes.
std::string Said(const std::optional<CJobError>& error)
{
    return error ? error->text + ": " + error->Detail() : std::string();
}

} // namespace

TEST(NameCheck, ListsExistAndCanBeRead)
{
    test::TempDir dir;
    test::WriteFile(dir.File("list.txt"), "a@b\n");
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    EXPECT_EQ(Said(CNameCheck::List(dir.File("list.txt"))), "");
    // A FIFO without a writer would block an open: the check never opens it.
    EXPECT_EQ(Said(CNameCheck::List(dir.File("pipe"))), "");
    EXPECT_EQ(Said(CNameCheck::List(dir.File("none.txt"))),
              "failed to open file: " + dir.File("none.txt") + ": No such file or directory");
    EXPECT_EQ(Said(CNameCheck::List(dir.Path().string())), "failed to open file: " + dir.Path().string() + ": Is a directory");
    if (geteuid() != 0) {
        chmod(dir.File("list.txt").c_str(), 0200);
        EXPECT_EQ(Said(CNameCheck::List(dir.File("list.txt"))),
                  "failed to open file: " + dir.File("list.txt") + ": Permission denied");
    }
}

TEST(NameCheck, TargetsNeedAWritableFolderAndAFileKindThatCanBeWritten)
{
    test::TempDir dir;
    test::WriteFile(dir.File("old.txt"), "a@b\n");
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink("nodir/out.txt", dir.File("link").c_str()), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketName = dir.File("sock");
    ASSERT_LT(socketName.size(), sizeof(address.sun_path));
    socketName.copy(address.sun_path, socketName.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    close(sock);

    for (const std::string& fine : {dir.File("new.txt"), dir.File("old.txt"), dir.File("pipe"), std::string("/dev/null")})
        EXPECT_EQ(Said(CNameCheck::Target(fine)), "") << fine;
    const std::pair<std::string, const char*> refused[] = {
        {dir.File("nodir/out.txt"), "No such file or directory"},
        {dir.File("link"), "No such file or directory"}, // the folder of the file the link leads to
        {dir.File("old.txt/out.txt"), "Not a directory"},
        {dir.Path().string(), "Is a directory"},
        {socketName, "Invalid argument"},
    };
    for (const auto& [name, reason] : refused)
        EXPECT_EQ(Said(CNameCheck::Target(name)), "failed to open file: " + name + ": " + reason);
    if (geteuid() != 0) {
        chmod(dir.Path().c_str(), 0500);
        EXPECT_EQ(Said(CNameCheck::Target(dir.File("new.txt"))),
                  "failed to open file: " + dir.File("new.txt") + ": Permission denied");
        chmod(dir.Path().c_str(), 0700);
    }
}
