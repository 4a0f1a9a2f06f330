#include <Fundrel/Collections.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Fundrel;

namespace {

QList<int> sorted(QList<int> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

TEST(Collections, IndexesOutsideTheListGiveNoElement)
{
    const QList<int> list{1, 2, 3, 4};
    EXPECT_EQ(item(list, -1), std::nullopt);
    EXPECT_EQ(item(list, 4), std::nullopt);
    EXPECT_EQ(item(list, 3), 4);
    EXPECT_EQ(lastIndex(QList<int>{}), -1);
    EXPECT_EQ(middle(list), 2);
    EXPECT_EQ(middle(QList<int>{1, 2, 3}), 2);
    EXPECT_EQ(middle(QList<int>{7}), 7);
    EXPECT_EQ(middle(QList<int>{}), std::nullopt);
}

TEST(Collections, ChunksKeepTheRestInTheLast)
{
    const QList<int> list{1, 2, 3, 4, 5};
    EXPECT_EQ(chunked(list, 2), (QList<QList<int>>{{1, 2}, {3, 4}, {5}}));
    EXPECT_EQ(chunked(list, 5), (QList<QList<int>>{{1, 2, 3, 4, 5}}));
    EXPECT_EQ(chunked(QList<int>{}, 2), QList<QList<int>>{});
    EXPECT_EQ(chunked(list, -1), QList<QList<int>>{});
    EXPECT_EQ(chunked(list, 0), QList<QList<int>>{});
}

TEST(Collections, CountsAndDeduplicates)
{
    EXPECT_EQ(unique(QList<int>{3, 1, 3, 2, 1}), (QList<int>{3, 1, 2}));
    EXPECT_EQ(sorted(difference(QList<int>{1, 2, 3}, QList<int>{2, 3, 4})), (QList<int>{1, 4}));
    EXPECT_EQ(sorted(uniqueValues(QList<int>{1, 1, 2}, QList<int>{2, 5})), (QList<int>{1, 2, 5}));
    EXPECT_EQ(mostFrequentValue(QList<int>{1, 2, 2}), 2);
    EXPECT_EQ(mostFrequentValue(QList<int>{}), std::nullopt);
    const QHash<int, int> dictionary = valueAsKeyDictionary(QList<int>{1, 1, 2});
    EXPECT_EQ(dictionary.size(), 2);
    EXPECT_EQ(dictionary.value(2), 2);

    QList<int> list{1, 2, 1};
    remove(list, 1);
    EXPECT_EQ(list, (QList<int>{2, 1}));
    appendIfNotNil(list, std::optional<int>());
    appendIfNotNil(list, std::optional<int>(9));
    EXPECT_EQ(list, (QList<int>{2, 1, 9}));
    EXPECT_TRUE(doesNotContain(list, 5));
}
