#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <string>
#include <vector>

#include "app/help.h"
#include "test_util.h"

using namespace nb;

TEST(Help, DocumentLiesBesideTheProgram) {
    EXPECT_EQ(helpDocumentPath("/opt/nubiron/bin"), "/opt/nubiron/bin/nubiron-help.html");
    EXPECT_EQ(helpDocumentPath("/opt/nubiron/bin/"), "/opt/nubiron/bin/nubiron-help.html");
    // The build puts it beside the program it builds.
    const std::string built = helpDocumentPath(std::filesystem::path(NUBIRON_EXE).parent_path().string());
    const std::string html = testutil::readFile(built);
    EXPECT_NE(html.find("<title>Nubiron"), std::string::npos) << built;
}

TEST(Help, MissingDocumentIsNamedAndNoViewerStarts) {
    QTemporaryDir dir;
    const std::string path = helpDocumentPath(dir.path().toStdString() + "/\xe9t\xe9");  // a Latin-1 folder name
    int viewers = 0;
    const QString text = openHelp(path, "offline", [&](const std::string&, const std::string&) { return ++viewers, true; });
    EXPECT_EQ(viewers, 0);
    EXPECT_EQ(text, missingHelpText(path));
    EXPECT_TRUE(text.startsWith("The help document was not found:\n\n"));
    EXPECT_TRUE(text.contains(QFile::decodeName(QByteArray::fromStdString(path)))) << text.toStdString();
}

TEST(Help, PresentDocumentGoesToTheViewer) {
    QTemporaryDir dir;
    const std::string path = helpDocumentPath(dir.path().toStdString());
    testutil::writeFile(path, "<html></html>");
    std::vector<std::string> opened;
    const HelpViewer viewer = [&](const std::string& p, const std::string& s) { return opened.push_back(p + "#" + s), true; };
    EXPECT_TRUE(openHelp(path, "", viewer).isEmpty());
    EXPECT_TRUE(openHelp(path, "port", viewer).isEmpty());
    EXPECT_EQ(opened, (std::vector<std::string>{path + "#", path + "#port"}));
    // No viewer on the desktop: that is said too, with the path.
    EXPECT_EQ(openHelp(path, "", [](const std::string&, const std::string&) { return false; }),
              helpViewerFailedText(path));
    EXPECT_TRUE(helpViewerFailedText(path).contains(dir.path()));
}

// The viewer gets the document as a file URL, with the section as its
// fragment; a folder name that is not ASCII survives.
TEST(Help, UrlNamesTheFileAndTheSection) {
    const std::string path = "/opt/n\xc3\xbc/nubiron-help.html";
    const QUrl top = helpUrl(path, "");
    EXPECT_TRUE(top.isLocalFile());
    EXPECT_EQ(top.toLocalFile(), QString::fromUtf8("/opt/n\xc3\xbc/nubiron-help.html"));
    EXPECT_FALSE(top.hasFragment());
    const QUrl port = helpUrl(path, "port");
    EXPECT_EQ(port.toLocalFile(), top.toLocalFile());
    EXPECT_EQ(port.fragment(), "port");
}
