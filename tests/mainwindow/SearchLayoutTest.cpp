// The search page's criteria as each language needs them: at the common
// window widths, with the advanced and the media groups shown, no group or
// caption is cut, no two groups overlap, and nothing scrolls that fits.
#include "mainwindow/TFPrincipal.h"
#include "tests/mainwindow/WindowTestSupport.h"
#include "ui/CheckBox.h"
#include "ui/RadioGroup.h"
#include "ui/StringGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>

namespace sorvane {
namespace {

using namespace windowtest;

struct PageCase {
    int language; // RGIdioma item: 0 English, 1 Spanish
    int width, height;
};

std::string Name(const PageCase& c) {
    return std::string(c.language == 0 ? "English" : "Spanish") + std::to_string(c.width) + "x" +
           std::to_string(c.height);
}

class SearchLayoutTest : public WindowTestRoot, public ::testing::WithParamInterface<PageCase> {
protected:
    void SetUp() override {
        EnterNewRoot("layout");
        OpenWindows();
        ASSERT_NO_FATAL_FAILURE(Activate());
        TFPrincipal& w = *FPrincipal;
        w.RGIdioma->SetItemIndex(GetParam().language);
        w.CargaIdioma();
        w.resize(GetParam().width, GetParam().height);
        w.show();
        w.PCMain->setCurrentWidget(w.TSBuscar);
        w.CBAvanzada->SetChecked(true);
        w.CBMultimedia->SetChecked(true);
        Settle();
    }

    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            FPrincipal->TSBuscar->layout()->activate();
            FPrincipal->PBuscarDatos->layout()->activate();
        }
    }

    // The rectangle of `widget` in the criteria panel.
    static QRect Box(const QWidget* widget) {
        return QRect(widget->mapTo(FPrincipal->PBuscarDatos, QPoint(0, 0)), widget->size());
    }

    static std::vector<QGroupBox*> ShownGroups() {
        std::vector<QGroupBox*> groups;
        for (QGroupBox* group : FPrincipal->PBuscarDatos->findChildren<QGroupBox*>())
            if (group->isVisible()) groups.push_back(group);
        return groups;
    }
};

TEST_P(SearchLayoutTest, NoGroupOrCaptionIsCut) {
    const std::vector<QGroupBox*> groups = ShownGroups();
    ASSERT_GE(groups.size(), 14u);
    for (QGroupBox* group : groups) {
        const std::string name = group->objectName().toStdString();
        const QSize needed = group->minimumSizeHint();
        EXPECT_GE(group->width(), needed.width())
            << name << " \"" << group->title().toStdString() << "\"";
        EXPECT_GE(group->height(), needed.height()) << name;
        EXPECT_GE(group->width(), group->fontMetrics().horizontalAdvance(group->title())) << name;
    }
    for (QAbstractButton* button : FPrincipal->PBuscarDatos->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || qobject_cast<QGroupBox*>(button->parentWidget()) == nullptr)
            continue;
        EXPECT_GE(button->width(), button->sizeHint().width())
            << button->objectName().toStdString() << " \"" << button->text().toStdString() << "\"";
    }
}

TEST_P(SearchLayoutTest, GroupsStandApart) {
    const std::vector<QGroupBox*> groups = ShownGroups();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        // A group inside another (the radio groups' own boxes) is part of it.
        for (std::size_t j = i + 1; j < groups.size(); ++j) {
            if (groups[i]->isAncestorOf(groups[j]) || groups[j]->isAncestorOf(groups[i])) continue;
            EXPECT_FALSE(Box(groups[i]).intersects(Box(groups[j])))
                << groups[i]->objectName().toStdString() << " and "
                << groups[j]->objectName().toStdString();
        }
    }
}

TEST_P(SearchLayoutTest, NothingScrollsThatFits) {
    TFPrincipal& w = *FPrincipal;
    QScrollArea& area = *w.SBXBuscarDatos;
    // At these widths the criteria fit side by side in some arrangement, in
    // either language: the page never scrolls sideways.
    EXPECT_EQ(area.horizontalScrollBar()->maximum(), 0)
        << "criteria " << w.PBuscarDatos->minimumSizeHint().width() << " wide in "
        << area.viewport()->width();
    if (GetParam().width >= 1280) {
        // Nor down: the page is tall enough for the lowest arrangement.
        EXPECT_EQ(area.verticalScrollBar()->maximum(), 0)
            << "criteria " << w.PBuscarDatos->sizeHint().height() << " tall in "
            << area.viewport()->height();
    } else if (area.verticalScrollBar()->maximum() > 0) {
        // What does not fit scrolls in all the room the result grid leaves.
        EXPECT_LE(w.SGResultados->height(), 140);
    }
    // The result grid keeps its room below.
    EXPECT_GE(w.SGResultados->height(), 85);
}

TEST_P(SearchLayoutTest, TheSimplePanelStandsBetweenTheAdvancedAndTheMediaGroups) {
    TFPrincipal& w = *FPrincipal;
    const QRect panel = Box(w.PBuscarSencillo);
    EXPECT_GT(panel.left(), Box(w.PBuscarAvanzada).right());
    EXPECT_LT(panel.right(), Box(w.PBuscarMultimedia).left());
}

INSTANTIATE_TEST_SUITE_P(Widths, SearchLayoutTest,
                         ::testing::Values(PageCase{0, 1024, 768}, PageCase{1, 1024, 768},
                                           PageCase{0, 1280, 800}, PageCase{1, 1280, 800},
                                           PageCase{0, 1280, 1024}, PageCase{1, 1280, 1024},
                                           PageCase{0, 1600, 900}, PageCase{1, 1600, 900}),
                         [](const auto& info) { return Name(info.param); });

// ---- The arrangement whatever the way to a width ---------------------------

// Where every shown group stands in the criteria panel, by name.
using Arrangement = std::map<std::string, QPoint>;

class SearchLayoutHistoryTest : public WindowTestRoot {
protected:
    void SetUp() override {
        EnterNewRoot("layout-history");
        OpenWindows();
        ASSERT_NO_FATAL_FAILURE(Activate());
    }

    // The window at `width` x `height` with the search page shown and laid
    // out; what the page has shown before never keeps the window larger.
    static void ResizeTo(int width, int height) {
        TFPrincipal& w = *FPrincipal;
        w.resize(width, height);
        w.show();
        w.PCMain->setCurrentWidget(w.TSBuscar);
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
        EXPECT_EQ(w.size(), QSize(width, height));
    }

    static void Language(int item) {
        FPrincipal->RGIdioma->SetItemIndex(item);
        FPrincipal->CargaIdioma();
        QApplication::processEvents();
    }

    static Arrangement Read() {
        Arrangement places;
        for (QGroupBox* group : FPrincipal->PBuscarDatos->findChildren<QGroupBox*>())
            if (group->isVisible())
                places[group->objectName().toStdString()] =
                    group->mapTo(FPrincipal->PBuscarDatos, QPoint(0, 0));
        return places;
    }

    // The criteria take the height they need, no more, and the result grid
    // everything below them.
    static void ExpectGridTakesTheRest(const std::string& where) {
        TFPrincipal& w = *FPrincipal;
        QScrollArea& area = *w.SBXBuscarDatos;
        const int content = w.PBuscarDatos->minimumSizeHint().height();
        if (area.verticalScrollBar()->maximum() == 0)
            EXPECT_LE(area.height(), content + area.horizontalScrollBar()->height()) << where;
        const QMargins margins = w.TSBuscar->layout()->contentsMargins();
        EXPECT_EQ(w.SGResultados->geometry().bottom(), w.TSBuscar->height() - margins.bottom() - 1)
            << where;
        EXPECT_EQ(w.SGResultados->geometry().top(),
                  area.geometry().bottom() + 1 + w.TSBuscar->layout()->spacing())
            << where;
    }
};

// At 1024, 1280 and 1600 pixels the page has one arrangement per language,
// reached widening or narrowing, through other heights, after a language
// switch made on another page or on this one, with or without the advanced and
// media groups switched off and on again on the way.
TEST_F(SearchLayoutHistoryTest, TheArrangementIsAFunctionOfTheWidth) {
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{1024, 768}, {1280, 800}, {1600, 900}};
    FPrincipal->CBAvanzada->SetChecked(true);
    FPrincipal->CBMultimedia->SetChecked(true);
    for (const int language : {1, 0}) {
        SCOPED_TRACE(language == 0 ? "English" : "Spanish");
        // A language switch while another page is shown.
        FPrincipal->PCMain->setCurrentWidget(FPrincipal->TSConfiguracion);
        Language(language);
        std::map<int, Arrangement> first;
        // Widening, each width reached from a taller window.
        for (const Size& size : sizes) {
            ResizeTo(size.width, 1100);
            ResizeTo(size.width, size.height);
            first[size.width] = Read();
            ExpectGridTakesTheRest("widening to " + std::to_string(size.width));
        }
        // Narrowing, through 1280 x 921 and a window far wider, and a switch of
        // the language on this page.
        ResizeTo(1920, 1080);
        Language(1 - language);
        Language(language);
        for (auto it = std::rbegin(sizes); it != std::rend(sizes); ++it) {
            ResizeTo(1280, 921);
            ResizeTo(it->width, it->height);
            const std::string where = "narrowing to " + std::to_string(it->width);
            EXPECT_EQ(Read(), first[it->width]) << where;
            ExpectGridTakesTheRest(where);
            // The groups off and on again.
            FPrincipal->CBMultimedia->SetChecked(false);
            FPrincipal->CBAvanzada->SetChecked(false);
            QApplication::processEvents();
            FPrincipal->CBAvanzada->SetChecked(true);
            FPrincipal->CBMultimedia->SetChecked(true);
            QApplication::processEvents();
            EXPECT_EQ(Read(), first[it->width]) << where << ", groups off and on";
        }
    }
}

// A window started at a width shows the arrangement that the same width
// shows after the window went through other sizes, languages and pages.
class SearchLayoutFreshTest : public SearchLayoutHistoryTest,
                              public ::testing::WithParamInterface<PageCase> {
protected:
    void SetUp() override {
        EnterNewRoot("layout-fresh");
        OpenWindows();
        FPrincipal->resize(GetParam().width, GetParam().height);
        ASSERT_NO_FATAL_FAILURE(Activate());
        Language(GetParam().language);
        FPrincipal->CBAvanzada->SetChecked(true);
        FPrincipal->CBMultimedia->SetChecked(true);
    }
};

TEST_P(SearchLayoutFreshTest, AFreshStartMatchesEveryWayToItsWidth) {
    const PageCase& c = GetParam();
    ResizeTo(c.width, c.height);
    const Arrangement fresh = Read();
    ExpectGridTakesTheRest("fresh");
    for (const QSize& through : {QSize(1920, 1080), QSize(1100, 700), QSize(1280, 921)}) {
        const std::string where =
            "through " + std::to_string(through.width()) + "x" + std::to_string(through.height());
        ResizeTo(through.width(), through.height());
        FPrincipal->PCMain->setCurrentWidget(FPrincipal->TSCatalogos);
        Language(1 - c.language);
        ResizeTo(c.width, c.height + 100);
        Language(c.language);
        ResizeTo(c.width, c.height);
        EXPECT_EQ(Read(), fresh) << where;
        ExpectGridTakesTheRest(where);
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, SearchLayoutFreshTest,
                         ::testing::Values(PageCase{0, 1024, 768}, PageCase{1, 1024, 768},
                                           PageCase{0, 1280, 800}, PageCase{1, 1280, 800},
                                           PageCase{0, 1600, 900}, PageCase{1, 1600, 900}),
                         [](const auto& info) { return Name(info.param); });

} // namespace
} // namespace sorvane
