/*
 * Exercises a registry of securities that is filled along two paths, by type and id or by name,
 * and then read back to complete transactions. Both paths build a normalised text key, and
 * registering a known key updates the entry in place instead of adding another. The later tests
 * register first and then let a transaction, or an account on behalf of its transactions, pull the
 * missing fields from the registry. Whether the registry exists at all matters as well, because
 * populating leaves a transaction alone until something has been registered.
 */
#include "security_registry.h"

#include "model_fixture.h"
#include "parsed_account.h"
#include "parsed_transaction.h"
#include "qt_printers.h"
#include "transaction_ptr.h"

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

using SecurityRegistryTest = ModelTest;

TEST_F(SecurityRegistryTest, ComesIntoBeingWithTheFirstRegistration) {
    EXPECT_FALSE(m_context.securities.exists());
    EXPECT_EQ(m_context.securities.find(QStringLiteral("CUSIP:1")), nullptr);
    registerSecurityById(m_context.securities, QStringLiteral("1"), QStringLiteral("CUSIP"),
                         QString(), QString());
    EXPECT_TRUE(m_context.securities.exists());
    // Clearing takes the registry back to the state before the first registration, so exists()
    // turns false again and not just the count to zero.
    m_context.securities.clear();
    EXPECT_FALSE(m_context.securities.exists());
    EXPECT_EQ(m_context.securities.count(), 0);
}

TEST_F(SecurityRegistryTest, RegistersByIdUnderTheUpperCasedType) {
    const Security& added = registerSecurityById(m_context.securities, QStringLiteral("037833100"),
                                                 QStringLiteral("cusip"), QStringLiteral("Apple"),
                                                 QStringLiteral("AAPL"));
    // Only the key is upper-cased: "cusip" and "037833100" are found under "CUSIP:037833100",
    // while typeID keeps the spelling it was given.
    EXPECT_EQ(added.typeID, QStringLiteral("cusip"));
    // On this path the id lives in the key alone; the id field is filled when registering by name.
    EXPECT_EQ(added.id, QString());
    const Security* found = m_context.securities.find(QStringLiteral("CUSIP:037833100"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &added);
    // Lookup ignores letter case.
    EXPECT_EQ(m_context.securities.find(QStringLiteral("Cusip:037833100")), &added);

    // A known key: name and ticker are overwritten, also with empty texts; the type stays.
    const Security& again =
        registerSecurityById(m_context.securities, QStringLiteral("037833100"),
                             QStringLiteral("CUSIP"), QStringLiteral("Apple Inc"), QString());
    EXPECT_EQ(&again, &added);
    EXPECT_EQ(again.name, QStringLiteral("Apple Inc"));
    EXPECT_EQ(again.ticker, QString());
    EXPECT_EQ(again.typeID, QStringLiteral("cusip"));
    EXPECT_EQ(m_context.securities.count(), 1);
}

TEST_F(SecurityRegistryTest, IdWithoutTypeIsInternal) {
    const Security& added = registerSecurityById(m_context.securities, QStringLiteral("X1"),
                                                 QString(), QStringLiteral("Fund"), QString());
    // The empty type is replaced before the key is built, so the field and the key "INTERNAL:X1"
    // agree.
    EXPECT_EQ(added.typeID, QStringLiteral("INTERNAL"));
    EXPECT_EQ(m_context.securities.find(QStringLiteral("INTERNAL:X1")), &added);
}

TEST_F(SecurityRegistryTest, RegistersByNameWithItsPositionAsId) {
    const Security& first = registerNamedSecurity(
        m_context.securities, QStringLiteral(" Acme Corp "), QStringLiteral("ACM"), QString());
    const Security& second = registerNamedSecurity(m_context.securities, QStringLiteral("Globex"),
                                                   QString(), QStringLiteral("STOCK"));
    // first is read after second was added, so entries must keep their address while the registry
    // grows. Ids count from 1 in order of registration.
    EXPECT_EQ(first.id, QStringLiteral("1"));
    EXPECT_EQ(second.id, QStringLiteral("2"));
    // The type is always overwritten, also by an empty one.
    EXPECT_EQ(first.typeID, QString());
    EXPECT_EQ(second.typeID, QStringLiteral("STOCK"));
    EXPECT_EQ(first.name, QStringLiteral(" Acme Corp "));

    // Same key: upper-cased and trimmed. An empty ticker keeps the old one.
    const Security& again = registerNamedSecurity(m_context.securities, QStringLiteral("ACME CORP"),
                                                  QString(), QStringLiteral("MF"));
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(again.name, QStringLiteral("ACME CORP"));
    // Unlike registration by id, where an empty ticker wipes the stored one.
    EXPECT_EQ(again.ticker, QStringLiteral("ACM"));
    EXPECT_EQ(again.typeID, QStringLiteral("MF"));
    // The position is given once; registering again must not renumber, or ids already copied into
    // transactions would no longer match.
    EXPECT_EQ(again.id, QStringLiteral("1"));
    EXPECT_EQ(m_context.securities.count(), 2);
}

TEST_F(SecurityRegistryTest, PopulateByNameStoresWithoutTouching) {
    registerNamedSecurity(m_context.securities, QStringLiteral("Acme Corp"), QStringLiteral("ACM"),
                          QStringLiteral("STOCK"));
    const TransactionPtr t = newTransaction();
    t->setSecurityName(QStringLiteral("  acme corp"));
    // Reset after the setter, so the check below speaks for the populate call alone.
    t->setNotTouched();
    t->populateSecurityByName(m_context.securities);
    EXPECT_EQ(t->securityID(), QStringLiteral("1"));
    EXPECT_EQ(t->securityType(), QStringLiteral("STOCK"));
    EXPECT_EQ(t->ticker(), QStringLiteral("ACM"));
    EXPECT_FALSE(t->isTouched());

    // A name that isn't registered leaves the id as it was.
    const TransactionPtr unknown = newTransaction();
    unknown->setSecurityName(QStringLiteral("Initech"));
    unknown->setSecurityID(QStringLiteral("7"));
    unknown->populateSecurityByName(m_context.securities);
    EXPECT_EQ(unknown->securityID(), QStringLiteral("7"));

    // An empty name is not treated like an unknown one: id and type are cleared, and only the
    // ticker survives.
    const TransactionPtr nameless = newTransaction();
    nameless->setSecurityID(QStringLiteral("7"));
    nameless->setSecurityType(QStringLiteral("CUSIP"));
    nameless->setTicker(QStringLiteral("T"));
    nameless->populateSecurityByName(m_context.securities);
    EXPECT_EQ(nameless->securityID(), QString());
    EXPECT_EQ(nameless->securityType(), QString());
    EXPECT_EQ(nameless->ticker(), QStringLiteral("T"));
}

TEST_F(SecurityRegistryTest, PopulateDoesNothingWithoutARegistry) {
    const TransactionPtr t = newTransaction();
    t->setSecurityID(QStringLiteral("7"));
    t->setSecurityType(QStringLiteral("CUSIP"));
    // This transaction has no name either, yet keeps its id and type, because the check for a
    // registry comes before the clearing.
    t->populateSecurityByName(m_context.securities);
    t->populateSecurityById(m_context.securities);
    EXPECT_EQ(t->securityID(), QStringLiteral("7"));
    EXPECT_EQ(t->securityType(), QStringLiteral("CUSIP"));
    EXPECT_EQ(t->securityName(), QString());
}

TEST_F(SecurityRegistryTest, PopulateByIdUsesTypeAndId) {
    registerSecurityById(m_context.securities, QStringLiteral("037833100"), QStringLiteral("CUSIP"),
                         QStringLiteral("Apple"), QStringLiteral("AAPL"));
    ParsedAccount* account = ParsedAccount::create(m_context.accounts);
    ParsedTransaction* known = ParsedTransaction::create(account);
    known->setSecurityID(QStringLiteral("037833100"));
    known->setSecurityType(QStringLiteral("cusip"));
    // The same id under another type gives the key "ISIN:037833100", which has no entry.
    ParsedTransaction* otherType = ParsedTransaction::create(account);
    otherType->setSecurityID(QStringLiteral("037833100"));
    otherType->setSecurityType(QStringLiteral("ISIN"));
    ParsedTransaction* noId = ParsedTransaction::create(account);
    noId->setSecurityType(QStringLiteral("CUSIP"));

    // One call on the account reaches the transactions created under it. They have no names, so a
    // lookup by name run first would clear the id that known is found by.
    account->populateSecurities(m_context.securities);
    EXPECT_EQ(known->securityName(), QStringLiteral("Apple"));
    EXPECT_EQ(known->ticker(), QStringLiteral("AAPL"));
    EXPECT_EQ(otherType->securityName(), QString());
    EXPECT_EQ(noId->securityName(), QString());
}

} // namespace
