#include "recent_answers.h"

#include <QString>

#include <gtest/gtest.h>

using namespace kelvrik;

namespace {

QString text(int n) {
    return QStringLiteral("t") + QString::number(n);
}

TEST(RecentAnswers, KeepsWhatWasAskedLately) {
    RecentAnswers<int> answers(3);
    EXPECT_EQ(answers.find(text(1)), nullptr);
    EXPECT_EQ(answers.keep(text(1), 10), 10);
    ASSERT_NE(answers.find(text(1)), nullptr);
    EXPECT_EQ(*answers.find(text(1)), 10);
    // A new answer for a text takes the place of the old one.
    answers.keep(text(1), 11);
    EXPECT_EQ(*answers.find(text(1)), 11);
}

// Each half holds three: after the first three, the fourth starts a new half and the first three
// are still found; after six more, the first ones are gone.
TEST(RecentAnswers, ForgetsTheOldestHalf) {
    RecentAnswers<int> answers(3);
    for (int i = 1; i <= 4; ++i)
        answers.keep(text(i), i);
    for (int i = 1; i <= 4; ++i) {
        ASSERT_NE(answers.find(text(i)), nullptr) << i;
        EXPECT_EQ(*answers.find(text(i)), i);
    }
    RecentAnswers<int> fresh(3);
    for (int i = 1; i <= 7; ++i)
        fresh.keep(text(i), i);
    EXPECT_EQ(fresh.find(text(1)), nullptr);
    EXPECT_EQ(fresh.find(text(3)), nullptr);
    ASSERT_NE(fresh.find(text(4)), nullptr);
    EXPECT_EQ(*fresh.find(text(7)), 7);
}

// An answer found in the older half moves to the newer and outlives the rest of its half.
TEST(RecentAnswers, AnAnswerAskedAgainStays) {
    RecentAnswers<int> answers(2);
    answers.keep(text(1), 1);
    answers.keep(text(2), 2);
    answers.keep(text(3), 3);                  // 1 and 2 are the older half now
    ASSERT_NE(answers.find(text(1)), nullptr); // moves to the newer half, beside 3
    answers.keep(text(4), 4);                  // newer full: {3, 1} becomes the older half, 2 goes
    EXPECT_EQ(answers.find(text(2)), nullptr);
    ASSERT_NE(answers.find(text(1)), nullptr);
    EXPECT_EQ(*answers.find(text(1)), 1);
}

// A new answer for a text whose old one sits in the older half is the one found, before and
// after the halves turn over.
TEST(RecentAnswers, ANewAnswerHidesTheOlderOne) {
    RecentAnswers<int> answers(2);
    answers.keep(text(1), 1);
    answers.keep(text(2), 2);
    answers.keep(text(3), 3); // 1 and 2 are the older half now
    answers.keep(text(1), 10);
    EXPECT_EQ(*answers.find(text(1)), 10);
    answers.keep(text(4), 4); // {3, 1} becomes the older half
    ASSERT_NE(answers.find(text(1)), nullptr);
    EXPECT_EQ(*answers.find(text(1)), 10);
}

// Many texts, asked in an order unlike the one they were kept in, each find their own answer.
TEST(RecentAnswers, ManyTextsFindTheirOwnAnswers) {
    RecentAnswers<int> answers(5000);
    for (int i = 0; i < 5000; ++i)
        answers.keep(text(i), i);
    for (int i = 4999; i >= 0; i -= 7) {
        ASSERT_NE(answers.find(text(i)), nullptr) << i;
        EXPECT_EQ(*answers.find(text(i)), i);
    }
    EXPECT_EQ(answers.find(QStringLiteral("t5000")), nullptr);
    EXPECT_EQ(answers.find(QString()), nullptr);
}

} // namespace
