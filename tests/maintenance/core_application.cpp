#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The HTTP helpers wait in local event loops, which need an application object.
class CoreApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { m_app = std::make_unique<QCoreApplication>(m_argc, m_argv); }
    void TearDown() override { m_app.reset(); }

private:
    char m_name[17] = "test_maintenance";
    char* m_argv[2] = {m_name, nullptr};
    int m_argc = 1;
    std::unique_ptr<QCoreApplication> m_app;
};

// GoogleTest owns the environments it is given.
[[maybe_unused]] ::testing::Environment* const coreApplication =
    ::testing::AddGlobalTestEnvironment(new CoreApplicationEnvironment);

} // namespace
