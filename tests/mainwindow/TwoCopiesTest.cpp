// Two copies of the program on one catalogue root, each a forked process with
// the real windows, released together round after round by a barrier in
// shared memory: whatever pair of writes they race, no change one of them
// reports as saved is lost, no deleted or moved catalogue comes back, no
// catalogue is there twice, and no write fails that should not.
#include "app/StandingWindows.h"
#include "catalogue/format/CatalogueLine.h"
#include "catalogue/format/CatalogueLoader.h"
#include "catalogue/format/LineBuilders.h"
#include "cataloguing/TFCrearCarpeta.h"
#include "dialogs/Language.h"
#include "dialogs/TFCambiarCatalogo.h"
#include "dialogs/TFCambiarColeccion.h"
#include "dialogs/TFCambiarDescripcion.h"
#include "dialogs/TFColector.h"
#include "mainwindow/TFErrores.h"
#include "mainwindow/TFPrincipal.h"
#include "tests/mainwindow/WindowTestSupport.h"
#include "ui/StringGrid.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sorvane {
namespace {

namespace fs = std::filesystem;
using namespace windowtest;

constexpr int kRounds = 12;

// What one copy's write came to.
enum class Outcome { Done, Refused, Failed };

// Shared by the two copies and the test: the barrier, each copy's outcome of
// the round, and what the checks found wrong.
struct Shared {
    pthread_barrier_t barrier;
    Outcome outcome[2];
    int faults;
    char report[16384];
};

Shared* MakeShared() {
    void* memory =
        ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    auto* shared = new (memory) Shared{};
    pthread_barrierattr_t attributes;
    pthread_barrierattr_init(&attributes);
    pthread_barrierattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_barrier_init(&shared->barrier, &attributes, 2);
    pthread_barrierattr_destroy(&attributes);
    return shared;
}

// The catalogue files under `root` but the one at its top that no race
// touches, by their path below it.
std::vector<std::string> CatalogueFiles(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().extension() == ".tct" && entry.path().parent_path() != root)
            files.push_back(fs::relative(entry.path(), root).string());
    std::sort(files.begin(), files.end());
    return files;
}

// The description of `name` in the catalogue file `path`; "<none>" without one.
std::string DescriptionIn(const fs::path& path, const std::string& name) {
    const LoadedCatalogue loaded = CargaCatalogo(path.string());
    if (!loaded.lines) return "<unloadable>";
    for (std::size_t i = 1; i < loaded.lines->Count(); ++i) {
        const std::string_view line = loaded.lines->Line(i);
        if (!EsLineaCarpeta(line) && DameFicheroNombre(line) == name)
            return std::string(DameLineaDescripcion(line));
    }
    return "<none>";
}

// One copy of the program: its windows on the root, the answers it gives.
class Copy {
public:
    Copy(const fs::path& root, const fs::path& settings, const fs::path& collectorFile) {
        recorder_.onSaveFile = [collectorFile](const SaveFileRequest&) {
            return QString::fromStdString(collectorFile.string());
        };
        recorder_.Install();
        recorder_.onQuestion = [this] {
            // The questions before a write are answered yes; the offer to
            // load again what another copy changed is declined, so that the
            // round's own reload makes the next state.
            const std::string text = recorder_.questions.back().second.toStdString();
            const bool changed = text.starts_with(LeeTexto("M", "M_CATALOGO_CAMBIADO")) ||
                                 text.starts_with(LeeTexto("M", "M_CATALOGO_DESAPARECIDO"));
            refused_ = refused_ || changed;
            recorder_.answer = !changed;
        };
        recorder_.onDialog = [this](QDialog& window) {
            if (!act_ || &window != actWindow_) return static_cast<int>(QDialog::Accepted);
            window.show();
            act_();
            const bool open = window.isVisible();
            if (open) window.done(QDialog::Rejected);
            return window.result();
        };
        fs::current_path(root);
        CreaVentanas();
        FPrincipal->SettingsPathOverride = settings.string();
        FPrincipal->ProgramFolderOverride = ProgramDir().string() + "/";
        FPrincipal->FormActivate();
    }

    bool Started() const { return FPrincipal->StartupDone(); }

    // Runs `write` (which clicks what opens `window`, or does the write
    // itself when `window` is null), with `act` run inside the window.
    Outcome Run(const std::function<void()>& write, QDialog* window = nullptr,
                std::function<void()> act = {}) {
        recorder_.messages.clear();
        refused_ = false;
        actWindow_ = window;
        act_ = std::move(act);
        const int errorWindows = recorder_.errorWindows;
        write();
        act_ = {};
        // What the error window lists (a tree built again) failed too.
        if (recorder_.errorWindows != errorWindows)
            recorder_.messages.push_back(FErrores->MErrores->toPlainText().toStdString());
        // A name another copy took is refused as a change of that copy is.
        if (recorder_.messages.size() == 1 &&
            recorder_.messages[0] == LeeTexto("M", "M_NOMBRE_REPETIDO"))
            return Outcome::Refused;
        if (!recorder_.messages.empty()) {
            failure_ = recorder_.messages.front();
            return Outcome::Failed;
        }
        return refused_ ? Outcome::Refused : Outcome::Done;
    }

    const std::string& Failure() const { return failure_; }

private:
    ModalRecorder recorder_;
    QDialog* actWindow_ = nullptr;
    std::function<void()> act_;
    bool refused_ = false;
    std::string failure_;
};

void Select(const QString& path) {
    FPrincipal->Arbol->setCurrentItem(TreeNode(path));
}

// The writes a copy makes, each through the window and buttons a user uses.
Outcome Describe(Copy& copy, const std::string& name, const QString& text) {
    Select("X/Disco");
    for (int row = 1; row < FPrincipal->SGDirectorio->RowCount(); ++row)
        if (FPrincipal->SGDirectorio->Cells(2, row) == name)
            FPrincipal->SGDirectorio->SetCurrentCell(2, row);
    return copy.Run([] { FPrincipal->SBDescripcion->click(); }, FCambiarDescripcion,
                    [text] {
                        FCambiarDescripcion->ENueva->setText(text);
                        FCambiarDescripcion->BBAceptar->click();
                    });
}

Outcome RenameCatalogue(Copy& copy) {
    Select("X/Disco");
    return copy.Run([] { FPrincipal->SBCambiar->click(); }, FCambiarCatalogo,
                    [] {
                        FCambiarCatalogo->ENueva->setText("Nuevo");
                        FCambiarCatalogo->BBAceptar->click();
                    });
}

Outcome DeleteCatalogue(Copy& copy) {
    Select("X/Disco");
    return copy.Run([] { FPrincipal->SBEliminar->click(); });
}

Outcome MoveCatalogue(Copy& copy) {
    Select("X/Disco");
    FPrincipal->SBCortarCatalogo->click();
    Select("Y");
    return copy.Run([] { FPrincipal->SBPegarCatalogo->click(); });
}

Outcome RenameCollection(Copy& copy) {
    Select("X");
    return copy.Run([] { FPrincipal->SBCambiar->click(); }, FCambiarColeccion,
                    [] {
                        FCambiarColeccion->ENueva->setText("Z");
                        FCambiarColeccion->BBAceptar->click();
                    });
}

// The settings saved as the close saves them, a failure shown.
void SaveSettings() {
    try {
        FPrincipal->GuardaConfiguracion();
    } catch (const std::exception& e) {
        FPrincipal->MuestraMensaje(e.what());
    }
}

// A re-catalogue of X/Disco, its folder scanned again.
Outcome Recatalogue(Copy& copy) {
    Select("X/Disco");
    return copy.Run([] { FPrincipal->SBRecatalogar->click(); }, FCrearCarpeta,
                    [] { FCrearCarpeta->BBNuevoCatalogo->click(); });
}

// A new folder catalogue "Nuevo" in X, of the folder `tree`/other.
Outcome NewCatalogue(Copy& copy, const fs::path& other) {
    Select("X");
    return copy.Run([] { FPrincipal->SBNuevaCarpeta->click(); }, FCrearCarpeta,
                    [other] {
                        if (!FCrearCarpeta->EligeCarpeta(other.string())) return;
                        FCrearCarpeta->ENombre->setText("Nuevo");
                        FCrearCarpeta->BBNuevoCatalogo->click();
                        FCrearCarpeta->hide();
                    });
}

Outcome SaveCollector(Copy& copy) {
    return copy.Run([] { FColector->SBGuardarClick(); });
}

// Waits a little longer each round.
void Later(int round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * round));
}

// The catalogued folders, as drive X: docs (a.txt, b.txt) and other (c.txt).
fs::path Tree(const fs::path& root) {
    return root.parent_path() / (root.filename().string() + "-tree");
}

// A race: what each copy does, and what must hold of the root afterwards.
struct Race {
    const char* name;
    std::function<Outcome(Copy&, int round)> first, second;
    // The fault found, or empty; given both outcomes and the catalogue files.
    std::function<std::string(const fs::path& root, Outcome first, Outcome second,
                              const std::vector<std::string>& files, int round)>
        check;
};

std::string Described(const fs::path& file, const std::string& name, const std::string& text) {
    const std::string found = DescriptionIn(file, name);
    return found == text ? "" : name + " is \"" + found + "\", not the saved \"" + text + "\"";
}

std::string One(const std::vector<std::string>& files, const std::string& where) {
    if (files.size() != 1) return "not one catalogue file: " + std::to_string(files.size());
    if (!where.empty() && files[0] != where) return "the catalogue is " + files[0];
    return "";
}

std::string Text(const char* who, int round) {
    return std::string(who) + " " + std::to_string(round);
}

const std::vector<Race>& Races() {
    static const std::vector<Race> races = {
        {"two descriptions",
         [](Copy& c, int r) { return Describe(c, "a.txt", QString::fromStdString(Text("A", r))); },
         [](Copy& c, int r) { return Describe(c, "b.txt", QString::fromStdString(Text("B", r))); },
         [](const fs::path& root, Outcome a, Outcome b, const std::vector<std::string>& files,
            int r) -> std::string {
             if (std::string e = One(files, "X/Disco.tct"); !e.empty()) return e;
             if (a != Outcome::Done && b != Outcome::Done) return "neither saved";
             std::string e =
                 a == Outcome::Done ? Described(root / files[0], "a.txt", Text("A", r)) : "";
             return e.empty() && b == Outcome::Done
                        ? Described(root / files[0], "b.txt", Text("B", r))
                        : e;
         }},
        {"a rename and a description", [](Copy& c, int) { return RenameCatalogue(c); },
         [](Copy& c, int r) { return Describe(c, "a.txt", QString::fromStdString(Text("B", r))); },
         [](const fs::path& root, Outcome a, Outcome b, const std::vector<std::string>& files,
            int r) -> std::string {
             if (std::string e = One(files, a == Outcome::Done ? "X/Nuevo.tct" : "X/Disco.tct");
                 !e.empty())
                 return e;
             return b == Outcome::Done ? Described(root / files[0], "a.txt", Text("B", r)) : "";
         }},
        {"a delete and a description", [](Copy& c, int) { return DeleteCatalogue(c); },
         [](Copy& c, int r) { return Describe(c, "a.txt", QString::fromStdString(Text("B", r))); },
         [](const fs::path& root, Outcome a, Outcome b, const std::vector<std::string>& files,
            int r) -> std::string {
             if (a == Outcome::Done)
                 return files.empty()
                            ? (b == Outcome::Done ? "the description's save was lost" : "")
                            : "the deleted catalogue came back";
             if (std::string e = One(files, "X/Disco.tct"); !e.empty()) return e;
             return b == Outcome::Done ? Described(root / files[0], "a.txt", Text("B", r)) : "";
         }},
        {"a move and a description", [](Copy& c, int) { return MoveCatalogue(c); },
         [](Copy& c, int r) { return Describe(c, "a.txt", QString::fromStdString(Text("B", r))); },
         [](const fs::path& root, Outcome a, Outcome b, const std::vector<std::string>& files,
            int r) -> std::string {
             if (std::string e = One(files, a == Outcome::Done ? "Y/Disco.tct" : "X/Disco.tct");
                 !e.empty())
                 return e;
             return b == Outcome::Done ? Described(root / files[0], "a.txt", Text("B", r)) : "";
         }},
        {"a collection rename and a description", [](Copy& c, int) { return RenameCollection(c); },
         [](Copy& c, int r) { return Describe(c, "a.txt", QString::fromStdString(Text("B", r))); },
         [](const fs::path& root, Outcome a, Outcome b, const std::vector<std::string>& files,
            int r) -> std::string {
             if (std::string e = One(files, a == Outcome::Done ? "Z/Disco.tct" : "X/Disco.tct");
                 !e.empty())
                 return e;
             return b == Outcome::Done ? Described(root / files[0], "a.txt", Text("B", r)) : "";
         }},
        // The longer writes are met at every point: the other copy starts a
        // little later each round.
        {"a re-catalogue and a description", [](Copy& c, int) { return Recatalogue(c); },
         [](Copy& c, int r) {
             Later(r);
             return Describe(c, "a.txt", QString::fromStdString(Text("B", r)));
         },
         [](const fs::path& root, Outcome, Outcome b, const std::vector<std::string>& files,
            int r) -> std::string {
             if (std::string e = One(files, "X/Disco.tct"); !e.empty()) return e;
             if (fs::exists(root / "X" / "Disco.RCT")) return "the scan's file was left";
             return b == Outcome::Done ? Described(root / files[0], "a.txt", Text("B", r)) : "";
         }},
        {"a new catalogue and a rename into its name",
         [](Copy& c, int) { return NewCatalogue(c, Tree(fs::current_path()) / "other"); },
         [](Copy& c, int r) {
             Later(r);
             return RenameCatalogue(c);
         },
         [](const fs::path& root, Outcome a, Outcome b, const std::vector<std::string>& files,
            int) -> std::string {
             if (a == Outcome::Done && b == Outcome::Done) return "both took the name";
             if (a == Outcome::Done) {
                 if (files != std::vector<std::string>{"X/Disco.tct", "X/Nuevo.tct"})
                     return "not the two catalogues: " + std::to_string(files.size());
                 return DescriptionIn(root / "X" / "Nuevo.tct", "c.txt") != "<none>"
                            ? ""
                            : "the new catalogue is not the scan";
             }
             if (std::string e = One(files, b == Outcome::Done ? "X/Nuevo.tct" : "X/Disco.tct");
                 !e.empty())
                 return e;
             return DescriptionIn(root / files[0], "a.txt") != "<none>"
                        ? ""
                        : "the renamed catalogue was replaced";
         }},
        {"two collector saves", [](Copy& c, int) { return SaveCollector(c); },
         [](Copy& c, int) { return SaveCollector(c); },
         [](const fs::path&, Outcome, Outcome, const std::vector<std::string>&, int) {
             return std::string();
         }},
        {"two settings saves", [](Copy& c, int) { return c.Run(SaveSettings); },
         [](Copy& c, int) { return c.Run(SaveSettings); },
         [](const fs::path&, Outcome, Outcome, const std::vector<std::string>&, int) {
             return std::string();
         }},
    };
    return races;
}

// The root as every round starts: X/Disco.tct, an empty collection Y, and a
// catalogue at the top.
void ResetRoot(const fs::path& root) {
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path().filename() != ".sorvane.lock") fs::remove_all(entry.path());
    fs::create_directories(root / "X");
    fs::create_directories(root / "Y");
    WriteLines(root / "X" / "Disco.tct",
               {LineaCabecera("Disco", "Dirs", "0000-0000", "X:\\docs", "", 3, 0, 30, ""),
                LineaCarpetaRelativa("\\", kDos2001, kDos2001, 0, 1), FileLine("a.txt", 10),
                FileLine("b.txt", 20)});
    WriteLines(root / "Other.tct", {HeaderLine("Other"), FolderLine("E:\\"), FileLine("c", 1)});
}

void Note(Shared& shared, const std::string& text) {
    ++shared.faults;
    const std::size_t used = std::strlen(shared.report);
    std::snprintf(shared.report + used, sizeof shared.report - used, "%s\n", text.c_str());
}

// The life of one copy: every race, round after round, in step with the other.
int RunCopy(int self, Shared& shared, const fs::path& root, const fs::path& settings) {
    Copy copy(root, settings, settings.parent_path() / "col1.clt");
    if (!copy.Started()) return 2;
    for (const Race& race : Races()) {
        for (int round = 0; round < kRounds; ++round) {
            pthread_barrier_wait(&shared.barrier);
            if (self == 0) ResetRoot(root);
            pthread_barrier_wait(&shared.barrier);
            FPrincipal->RecargaArbol();
            pthread_barrier_wait(&shared.barrier);
            // Released together.
            const Outcome outcome = self == 0 ? race.first(copy, round) : race.second(copy, round);
            shared.outcome[self] = outcome;
            if (std::getenv("SORVANE_RACE_TRACE"))
                std::fprintf(stderr, "OUT %s %d %d\n", race.name, self, static_cast<int>(outcome));
            if (outcome == Outcome::Failed)
                Note(shared, std::string(race.name) + ": a write failed: " + copy.Failure());
            pthread_barrier_wait(&shared.barrier);
            if (self == 0) {
                const std::string fault = race.check(root, shared.outcome[0], shared.outcome[1],
                                                     CatalogueFiles(root), round);
                if (!fault.empty()) Note(shared, std::string(race.name) + ": " + fault);
            }
        }
    }
    return 0;
}

class TwoCopiesTest : public WindowTestRoot {};

TEST_F(TwoCopiesTest, RacingWritesLoseNothingAndBringNothingBack) {
    EnterNewRoot("two-copies");
    root_ = fs::canonical(root_);
    const fs::path tree = Tree(root_);
    fs::create_directories(tree / "docs");
    fs::create_directories(tree / "other");
    WriteFixedFile(tree / "docs" / "a.txt", 10);
    WriteFixedFile(tree / "docs" / "b.txt", 20);
    WriteFixedFile(tree / "other" / "c.txt", 30);
    ::setenv("SORVANE_DRIVES", ("X=" + tree.string()).c_str(), 1);
    const fs::path settings = OwnedTempFolder("two-copies-settings") / "sorvane.ini";
    Shared* shared = MakeShared();
    std::vector<pid_t> copies;
    for (int self = 0; self < 2; ++self) {
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(RunCopy(self, *shared, root_, settings));
        copies.push_back(pid);
    }
    for (const pid_t pid : copies) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ::unsetenv("SORVANE_DRIVES");
    fs::remove_all(tree);
    EXPECT_EQ(shared->faults, 0) << shared->report;
    pthread_barrier_destroy(&shared->barrier);
    ::munmap(shared, sizeof(Shared));
}

} // namespace
} // namespace sorvane
