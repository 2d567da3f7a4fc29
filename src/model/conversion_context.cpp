#include "conversion_context.h"

#include "parsed_account.h"

#include <memory>

namespace {

thread_local ConversionContext* t_installed = nullptr;
// The context of a thread on which no conversion installed one, made when first asked for and
// destroyed when the thread ends.
thread_local std::unique_ptr<ConversionContext> t_own;

} // namespace

ConversionContext::~ConversionContext() {
    accounts.destroyAll();
}

ConversionContext& ConversionContext::current() {
    if (t_installed)
        return *t_installed;
    if (!t_own)
        t_own = std::make_unique<ConversionContext>();
    return *t_own;
}

ConversionContext::Use::Use(ConversionContext& context) : m_previous(t_installed) {
    t_installed = &context;
}

ConversionContext::Use::~Use() {
    t_installed = m_previous;
}
