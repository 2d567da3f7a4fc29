#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

// The window tests are QtTest classes spread over several files; each registers itself here and
// one program runs them all with one QApplication.
using GuiTestFactory = std::function<std::unique_ptr<QObject>()>;

std::vector<GuiTestFactory>& guiTests();

struct RegisterGuiTest {
    explicit RegisterGuiTest(GuiTestFactory factory) { guiTests().push_back(std::move(factory)); }
};
