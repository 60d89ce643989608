// The ZIP reader extracting archives deflated by zip at its default level
// into an empty folder, twice: alone (the engine), and through the extraction
// page of the program's window (offscreen, the archive and the destination
// chosen as a user chooses them, the page's button pressed), beside `unzip -q
// -o` of the same archive into another folder, in turns in one run. Three
// archives: 2,000 members of 25 KB (50 MB of mixed text and binary), 20,000
// members of 1 to 4 KB, where the cost per member counts, and one member of
// 200 MB, where the cost per block of output counts. All write to a disk file
// system, as a user's extraction would: a temporary folder on tmpfs, where
// making files costs far less, gives way to one beside the benchmark's
// program. The last line is the largest of the ratios.
//
// Options: --repetitions=N (timed runs of each side, 5 by default).
#include "archive/zip/arxUnZip.h"
#include "bench/MixedMembers.h"
#include "bench/Options.h"
#include "bench/PeerCommand.h"
#include "bench/TempFolder.h"
#include "bench/Timing.h"
#include "bench/WindowRig.h"
#include "mainwindow/TFErrores.h"
#include "mainwindow/TFPrincipal.h"

#include <QApplication>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <linux/magic.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/vfs.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace sorvane;
using namespace sorvane::bench;

constexpr int kDefaultRepetitions = 5;

int ParseRepetitions(int argc, char** argv) {
    int repetitions = kDefaultRepetitions;
    for (int i = 1; i < argc; ++i) {
        if (const char* v = OptionValue(argv[i], "--repetitions="))
            repetitions = AtLeast(v, 1);
        else
            UnknownOption(argv[i], "--repetitions=N");
    }
    return repetitions;
}

struct Case {
    const char* name;
    int members;
    std::size_t minSize, maxSize;
    int perFolder;
};

std::size_t CountFiles(const fs::path& folder) {
    std::size_t count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

fs::path MakeArchive(const Case& c, const fs::path& work) {
    const fs::path inputs = work / "in";
    WriteMixedMembers(inputs, c.members, c.minSize, 2000, c.perFolder, c.maxSize);
    const fs::path archive = work / "bench.zip";
    RunCommand(
        {"sh", "-c", "cd '" + inputs.string() + "' && zip -q -r '" + archive.string() + "' ."},
        CommandOutput::Discarded);
    fs::remove_all(inputs);
    std::printf("%s: %d members, %.1f MB packed\n", c.name, c.members,
                static_cast<double>(fs::file_size(archive)) / 1e6);
    return archive;
}

// The page's run: the archive and the destination as the open dialog and the
// folder tree give them, then the button; throws when the run reported anything.
double ExtractThroughPage(const fs::path& archive, const fs::path& destination, int members) {
    ClearOutput(destination);
    FPrincipal->EOrigen->setText(QString::fromStdString(archive.string()));
    FPrincipal->STVDestino->setCurrentIndex(
        FPrincipal->STVDestinoModel->index(QString::fromStdString(destination.string())));
    QApplication::processEvents();
    if (!FPrincipal->BBExtraer->isEnabled())
        throw std::runtime_error("the page's button is off for " + destination.string());
    const double seconds = Seconds([] { FPrincipal->BBExtraer->click(); });
    if (FErrores->LineCount() > 0)
        throw std::runtime_error("the page reported: " +
                                 FErrores->MErrores->toPlainText().toStdString());
    if (const std::size_t found = CountFiles(destination);
        found != static_cast<std::size_t>(members))
        throw std::runtime_error("the page extracted " + std::to_string(found) + " of " +
                                 std::to_string(members) + " members");
    return seconds;
}

// Runs one case; the larger of its two ratios (engine and page over unzip).
double RunCase(const Case& c, const fs::path& work, int repetitions) {
    const fs::path archive = MakeArchive(c, work);
    const fs::path engineOut = work / "engine";
    const fs::path pageOut = work / "page";
    const fs::path peerOut = work / "peer";
    int extracted = 0;
    auto engine = [&] {
        ClearOutput(engineOut);
        const double seconds = Seconds([&] {
            TUnZip reader;
            reader.SetArchiveFile(archive.string());
            reader.SetExtractDir(engineOut.string());
            reader.FileSpec = {"*"};
            extracted = reader.Extract();
        });
        if (extracted != c.members)
            throw std::runtime_error("the reader extracted " + std::to_string(extracted) + " of " +
                                     std::to_string(c.members) + " members");
        return seconds;
    };
    auto page = [&] { return ExtractThroughPage(archive, pageOut, c.members); };
    auto peer = [&] {
        ClearOutput(peerOut);
        return Seconds([&] {
            RunCommand({"unzip", "-q", "-o", archive.string(), "-d", peerOut.string()},
                       CommandOutput::Discarded);
        });
    };
    engine();
    page();
    peer();
    const std::vector<std::vector<double>> times = Rotate(repetitions, {engine, page, peer});
    for (const fs::path& out : {engineOut, pageOut, peerOut})
        fs::remove_all(out);
    fs::remove(archive);
    PrintTimesHeader(24);
    PrintTimesRow(24, "TUnZip", times[0]);
    PrintTimesRow(24, "extraction page", times[1]);
    PrintTimesRow(24, "unzip -q -o", times[2]);
    const double engineRatio = Median(times[0]) / Median(times[2]);
    const double pageRatio = Median(times[1]) / Median(times[2]);
    std::printf("%s: engine ratio %.2f, page ratio %.2f\n", c.name, engineRatio, pageRatio);
    return std::max(engineRatio, pageRatio);
}

bool OnTmpfs(const fs::path& path) {
    struct statfs info {};
    return ::statfs(path.c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC;
}

int Run(int repetitions) {
    std::optional<TempFolder> work(std::in_place, "bench-unzip");
    if (OnTmpfs(work->Path())) {
        work.reset();
        ::setenv("TMPDIR", fs::read_symlink("/proc/self/exe").parent_path().c_str(), 1);
        work.emplace("bench-unzip");
        std::printf("the temporary folder is on tmpfs: extracting under %s\n",
                    work->Path().c_str());
        std::fflush(stdout);
    }
    const fs::path base = fs::canonical(work->Path());
    fs::create_directory(base / "catalogues");
    WindowRig rig(base / "catalogues");
    FPrincipal->resize(1280, 800);
    FPrincipal->show();
    FPrincipal->PCMain->setCurrentWidget(FPrincipal->TSExtraer);
    QApplication::processEvents();
    if (!rig.Messages().empty())
        throw std::runtime_error("the window said: " + rig.Messages().front());

    double worst = 0;
    for (const Case& c : {Case{"2,000 members of 25 KB", 2000, 25 * 1000, 25 * 1000, 0},
                          Case{"20,000 members of 1-4 KB", 20000, 1000, 4000, 1000},
                          Case{"1 member of 200 MB", 1, 200 * 1000 * 1000, 0, 0}}) {
        worst = std::max(worst, RunCase(c, base, repetitions));
        if (!rig.Messages().empty())
            throw std::runtime_error("the window said: " + rig.Messages().front());
    }
    PrintRatio("unzip", worst);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return RunOffscreen(argc, argv, "bench_unzip",
                        [&] { return Run(ParseRepetitions(argc, argv)); });
}
