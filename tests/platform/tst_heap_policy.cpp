// A block taken from the heap after the policy is set holds zeros even where
// the block's last owner left a pattern of not-a-numbers: libmpv uploads the
// parts of its tables it never writes as it finds them.
#include "platform/HeapPolicy.h"

#include <QtTest>
#include <cmath>
#include <cstdlib>

using namespace tavik::platform;

namespace {
// Kept from the optimiser: the test is about what the heap hands out.
void *volatile g_keep;

void *take(std::size_t bytes)
{
    void *p = std::malloc(bytes);
    g_keep = p;
    return p;
}
} // namespace

class TestHeapPolicy : public QObject {
    Q_OBJECT

private slots:
    void takenBlocksHoldZeros_data()
    {
        QTest::addColumn<int>("bytes");
        // A weight table of 64 rows of eight taps, and of four; and larger.
        QTest::newRow("2 KiB") << 2048;
        QTest::newRow("1 KiB") << 1024 + 80;
        QTest::newRow("64 KiB") << 64 * 1024;
    }
    void takenBlocksHoldZeros()
    {
        QFETCH(int, bytes);
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer's allocator is not the C library's; it fills new blocks itself");
#endif
        clearTakenHeapBlocks();
        const float nan = std::nanf("");
        for (int round = 0; round < 8; ++round) {
            auto *left = static_cast<float *>(take(std::size_t(bytes)));
            QVERIFY(left);
            for (int i = 0; i < bytes / int(sizeof(float)); ++i)
                left[i] = nan;
            std::free(left);
            auto *taken = static_cast<unsigned char *>(take(std::size_t(bytes)));
            QVERIFY(taken);
            int dirty = 0;
            for (int i = 0; i < bytes; ++i)
                dirty += taken[i] != 0;
            std::free(taken);
            QCOMPARE(dirty, 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestHeapPolicy)
#include "tst_heap_policy.moc"
