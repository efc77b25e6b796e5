// Copy, scale and blend against the literal model, on random bitmaps of every
// depth pair with areas that reach past both bitmaps.
#include <functional>

#include "blit_reference.h"
#include "imaging/scale_streaming.h"
#include "imaging_fixture.h"

namespace {

struct Kind {
    bool native;
    int depth;
};

// Owns one bitmap of either type; exactly one of the two pointers is set by the constructor, and
// the other members choose by it. Copying is deleted because two owners would free the same bitmap
// twice.
struct Bitmap {
    ZTBitmap *soft = nullptr;
    ZTNativeBitmap *native = nullptr;

    Bitmap(Kind k, long w, long h) {
        if (k.native)
            native = AllocNativeBitmapZT(w, h, k.depth);
        else
            soft = AllocBitmapZT(w, h, k.depth);
    }
    Bitmap(const Bitmap &other) = delete;
    ~Bitmap() {
        if (soft) FreeBitmapZT(soft);
        if (native) FreeBitmapZT(native);
    }
    uint8_t *pixels() const { return soft ? soft->pixels : native->pixels; }
    // The whole pixel block, so comparisons also notice writes to any bytes between rows.
    uint32_t size() const { return soft ? soft->byteSize : native->byteSize; }
    ref::Img img() const { return soft ? ref::of(soft) : ref::of(native); }
    std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(pixels(), pixels() + size()); }
    // Copies this bitmap's size() bytes, so both must have the same kind and dimensions.
    void copyFrom(const Bitmap &o) { std::memcpy(pixels(), o.pixels(), size()); }
};

const Kind Soft32{false, 32}, Soft8{false, 8}, N16{true, 16}, N24{true, 24}, N32{true, 32};

using Operation = std::function<void(const Bitmap &src, Bitmap &dst, Bitmap &expected, std::mt19937 &rng)>;

// Both ends are included: pick(rng, 0, 4) has five outcomes.
long pick(std::mt19937 &rng, long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); }

// Runs op on many random bitmap pairs of these kinds, comparing whole pixel blocks.
void compareWithModel(Kind s, Kind d, const Operation &op, int rounds = 300) {
    // The fixed seed makes a failing round repeatable, and differs by kind: Soft32 to N16 gives
    // 1234 + 224 + 16 + 1000 = 2474.
    std::mt19937 rng(1234 + s.depth * 7 + d.depth + (s.native ? 100 : 0) + (d.native ? 1000 : 0));
    for (int round = 0; round < rounds; ++round) {
        Bitmap src(s, pick(rng, 1, 24), pick(rng, 1, 20));
        Bitmap dst(d, pick(rng, 1, 24), pick(rng, 1, 20));
        Bitmap expected(d, dst.img().w, dst.img().h);
        fillRandom(src.pixels(), src.size(), rng);
        fillRandom(dst.pixels(), dst.size(), rng);
        // Both destinations start from the same random bytes, so a pixel that should have been
        // left alone is checked as strictly as a written one.
        expected.copyFrom(dst);
        // The operation must draw its arguments once and use them for both the model, into
        // `expected`, and the library, into `dst`.
        op(src, dst, expected, rng);
        ASSERT_EQ(dst.bytes(), expected.bytes()) << "round " << round;
    }
}

// Six copy arguments, often reaching outside, sometimes -1 sizes.
struct CopyArgs {
    // Members are initialised in this order, which fixes which random number goes to which
    // argument; reordering them changes the cases a seed produces.
    long sx, sy, w, h, dx, dy;
    explicit CopyArgs(std::mt19937 &rng)
        : sx(pick(rng, -6, 20)), sy(pick(rng, -6, 20)), w(pick(rng, -1, 30)), h(pick(rng, -1, 26)),
          dx(pick(rng, -12, 24)), dy(pick(rng, -12, 20)) {
        // One time in five the arguments become a plain copy of the whole source to the origin,
        // which random offsets would rarely give.
        if (pick(rng, 0, 4) == 0) sx = sy = dx = dy = 0, w = h = -1;
    }
};

// One rectangle in six is the whole bitmap. The others may start up to 8 pixels outside, have
// sizes from -2, which must draw nothing in a destination, and reach well past the far edges.
ZTRectT<long> randomRect(std::mt19937 &rng, const ref::Img &m) {
    if (pick(rng, 0, 5) == 0) return ZTRectT<long>{0, 0, m.w, m.h};
    return ZTRectT<long>{pick(rng, -8, m.w), pick(rng, -8, m.h), pick(rng, -2, 2 * m.w + 4), pick(rng, -2, 2 * m.h + 4)};
}

// Lets the compiler choose the library overload from the pointer types, so the four pairs share
// one argument list.
template <class S, class D>
void copyBoth(const S *s, D *d, const CopyArgs &a) {
    CopyBitmapZT(s, d, a.sx, a.sy, a.w, a.h, a.dx, a.dy);
}

// `raw` affects the model only: it says whether the library is expected to move the pixels
// unchanged or to convert them for this pair.
Operation copyOp(bool raw) {
    return [raw](const Bitmap &src, Bitmap &dst, Bitmap &expected, std::mt19937 &rng) {
        CopyArgs a(rng);
        ref::copy(src.img(), expected.img(), a.sx, a.sy, a.w, a.h, a.dx, a.dy, raw);
        // Each Bitmap holds one pointer, so exactly one of these four calls runs.
        if (src.soft && dst.soft) copyBoth(src.soft, dst.soft, a);
        if (src.soft && dst.native) copyBoth(src.soft, dst.native, a);
        if (src.native && dst.soft) copyBoth(src.native, dst.soft, a);
        if (src.native && dst.native) copyBoth(src.native, dst.native, a);
    };
}

Operation scaleOp(bool raw) {
    return [raw](const Bitmap &src, Bitmap &dst, Bitmap &expected, std::mt19937 &rng) {
        ZTRectT<long> sr = randomRect(rng, src.img()), dr = randomRect(rng, dst.img());
        // One time in four the pointer is null, which asks for the whole bitmap. The rectangle has
        // been drawn by then, so its random numbers are used up either way.
        const ZTRectT<long> *srp = pick(rng, 0, 3) ? &sr : nullptr;
        const ZTRectT<long> *drp = pick(rng, 0, 3) ? &dr : nullptr;
        ref::scale(src.img(), expected.img(), srp, drp, raw);
        if (src.soft && dst.soft) ScaleBitmapZT(src.soft, dst.soft, srp, drp);
        if (src.soft && dst.native) ScaleBitmapZT(src.soft, dst.native, srp, drp);
        if (src.native && dst.soft) ScaleBitmapZT(src.native, dst.soft, srp, drp);
        if (src.native && dst.native) ScaleBitmapZT(src.native, dst.native, srp, drp);
    };
}

}  // namespace

using BlitRules = ImagingTest;

TEST_F(BlitRules, CopiesMatchTheModelForEveryDepthPair) {
    compareWithModel(Soft32, Soft32, copyOp(true));
    compareWithModel(Soft8, Soft8, copyOp(true));
    for (Kind d : {N16, N24, N32}) compareWithModel(Soft32, d, copyOp(false));
    for (Kind s : {N16, N24, N32}) compareWithModel(s, Soft32, copyOp(false));
    // Native pairs of equal depth are expected to be copied raw, which carries over the fourth
    // byte at 32 bits and the top bit at 16.
    for (Kind s : {N16, N24, N32})
        for (Kind d : {N16, N24, N32}) compareWithModel(s, d, copyOp(s.depth == d.depth));
}

TEST_F(BlitRules, MaskedCopiesMatchTheModel) {
    for (Kind s : {N16, N24, N32})
        for (Kind d : {N16, N24, N32})
            compareWithModel(s, d, [](const Bitmap &src, Bitmap &dst, Bitmap &expected, std::mt19937 &rng) {
                CopyArgs a(rng);
                ZTRectT<long> mask = randomRect(rng, dst.img());
                ZTRectT<long> *m = pick(rng, 0, 4) ? &mask : nullptr;
                // Unlike the unmasked copy, equal depths are modelled as a conversion here: a
                // 32-bit destination keeps its fourth byte, and a 16-bit one gets a top bit of 0.
                ref::copy(src.img(), expected.img(), a.sx, a.sy, a.w, a.h, a.dx, a.dy, false, m);
                CopyBitmapZT(src.native, dst.native, m, a.sx, a.sy, a.w, a.h, a.dx, a.dy);
            });
}

TEST_F(BlitRules, ScalesMatchTheModelForEveryDepthPair) {
    compareWithModel(Soft32, Soft32, scaleOp(true));
    compareWithModel(Soft8, Soft8, scaleOp(true));
    for (Kind d : {N16, N24, N32}) compareWithModel(Soft32, d, scaleOp(false));
    for (Kind s : {N16, N24, N32}) compareWithModel(s, Soft32, scaleOp(false));
    // Native scales convert even at equal depth, so `raw` stays false, where copyOp would get true
    // for such a pair.
    for (Kind s : {N16, N24, N32})
        for (Kind d : {N16, N24, N32}) compareWithModel(s, d, scaleOp(false));
}

TEST_F(BlitRules, StreamedScalesMatchTheModel) {
    // Every output streams: rows gathered into the buffer, rows that repeat the
    // one above streamed again from it, destination rows of every alignment.
    struct Streaming {
        // The threshold outlives this object's scope unless put back, so the destructor sets it to
        // 0 on every way out, including the early return of a failed ASSERT_EQ. Later tests then
        // do not run with the value 1.
        Streaming() { zt::blit::setScaleStreamingThreshold(1); }
        ~Streaming() { zt::blit::setScaleStreamingThreshold(0); }
    } streaming;
    compareWithModel(Soft32, Soft32, scaleOp(true));
    compareWithModel(N32, Soft32, scaleOp(false));
    std::mt19937 rng(23);
    Bitmap src(Soft32, 37, 23);
    fillRandom(src.pixels(), src.size(), rng);
    // The start columns put the first written pixel 0, 4 or 12 bytes into its row. The widest case
    // ends at column 3 + 70 = 73 of 74, leaving one column to show an overrun.
    for (long w = 1; w <= 70; ++w)
        for (long dx : {0L, 1L, 3L}) {
            Bitmap dst(Soft32, 74, 50), expected(Soft32, 74, 50);
            fillRandom(dst.pixels(), dst.size(), rng);
            expected.copyFrom(dst);
            // With 47 rows the step is 23 * 65536 / 47 = 32070, so the first three rows all read
            // source row 0. With 9 rows the step is over 2.5 rows and source rows are skipped.
            ZTRectT<long> dr{dx, 1, w, w % 2 ? 47 : 9};  // taller than the source: repeated rows
            ref::scale(src.img(), expected.img(), nullptr, &dr, true);
            ScaleBitmapZT(src.soft, dst.soft, nullptr, &dr);
            ASSERT_EQ(dst.bytes(), expected.bytes()) << "width " << w << ", x " << dx;
        }
}

TEST_F(BlitRules, LargeOutputsMatchTheModel) {
    // A large output from a source area reaching past the source.
    std::mt19937 rng(11);
    for (Kind s : {Soft32, N32}) {
        Bitmap src(s, 37, 23);
        Bitmap dst(Soft32, 2100, 2100), expected(Soft32, 2100, 2100);
        fillRandom(src.pixels(), src.size(), rng);
        fillRandom(dst.pixels(), dst.size(), rng);
        expected.copyFrom(dst);
        // The source area starts two columns early. The step is 40 * 65536 / 2103 = 1246 and the
        // first visible position is -131072 + 5 * 1246 = -124842, so destination columns 0 to 100
        // stay as they were and column 101 is the first to read source column 0.
        ZTRectT<long> sr{-2, 3, 40, 30}, dr{-5, 7, 2103, 2080};
        ref::scale(src.img(), expected.img(), &sr, &dr, !s.native);
        if (src.soft)
            ScaleBitmapZT(src.soft, dst.soft, &sr, &dr);
        else
            ScaleBitmapZT(src.native, dst.soft, &sr, &dr);
        // The pixels alone take 2100 x 2100 x 4 = 17,640,000 bytes; this form reports that they
        // differ without handing both vectors to the failure message.
        ASSERT_TRUE(dst.bytes() == expected.bytes());
    }
}

TEST_F(BlitRules, BlendsAndAlphaCopiesMatchTheModel) {
    for (Kind d : {N16, N24, N32}) {
        compareWithModel(Soft32, d, [](const Bitmap &src, Bitmap &dst, Bitmap &expected, std::mt19937 &rng) {
            CopyArgs a(rng);
            ZTRectT<long> clip = randomRect(rng, dst.img());
            // The clip given to the library is kept within the destination, so this test does not
            // cover a clip that reaches past it.
            clip.Intersect(ZTRectT<long>{0, 0, dst.img().w, dst.img().h});
            ZTRectT<long> *c = pick(rng, 0, 3) ? &clip : nullptr;
            ref::blend(src.img(), expected.img(), a.sx, a.sy, a.w, a.h, a.dx, a.dy, c);
            AlphaBlendBitmapZT(src.soft, dst.native, a.sx, a.sy, a.w, a.h, a.dx, a.dy, c);
        });
        compareWithModel(Soft32, d, [](const Bitmap &src, Bitmap &dst, Bitmap &expected, std::mt19937 &rng) {
            CopyArgs a(rng);
            // The top byte stays 0, so the background is a plain colour and cannot take the form
            // of a pen reference.
            auto bg = static_cast<unsigned long>(pick(rng, 0, 0xFFFFFF));
            ref::alphaCopy(src.img(), expected.img(), bg, a.sx, a.sy, a.w, a.h, a.dx, a.dy);
            AlphaCopyBitmapZT(src.soft, dst.native, bg, a.sx, a.sy, a.w, a.h, a.dx, a.dy);
        });
    }
}

TEST_F(BlitRules, UnhandledPairsChangeNothing) {
    std::mt19937 rng(5);
    // One bitmap of each format; s32 and s8 serve as source and as destination, so all four are
    // compared at the end.
    Bitmap s32(Soft32, 4, 4), s8(Soft8, 4, 4), n24(N24, 4, 4), n8({true, 8}, 4, 4);
    for (Bitmap *b : {&s32, &s8, &n24, &n8}) fillRandom(b->pixels(), b->size(), rng);
    // Taken after the random fill and before the first call, so a change made by any of the calls
    // below shows up.
    auto before8 = s8.bytes(), before32 = s32.bytes(), beforeN8 = n8.bytes(), beforeN24 = n24.bytes();
    CopyBitmapZT(s32.soft, s8.soft, 0, 0, -1, -1, 0, 0);
    CopyBitmapZT(s8.soft, s32.soft, 0, 0, -1, -1, 0, 0);
    CopyBitmapZT(s8.soft, n24.native, 0, 0, -1, -1, 0, 0);
    CopyBitmapZT(s32.soft, n8.native, 0, 0, -1, -1, 0, 0);
    CopyBitmapZT(n8.native, n24.native, 0, 0, -1, -1, 0, 0);
    ScaleBitmapZT(s32.soft, s8.soft, nullptr, nullptr);
    ScaleBitmapZT(n8.native, s32.soft, nullptr, nullptr);
    AlphaBlendBitmapZT(s8.soft, n24.native, 0, 0, -1, -1, 0, 0, nullptr);
    AlphaBlendBitmapZT(s32.soft, n8.native, 0, 0, -1, -1, 0, 0, nullptr);
    // The first 0 is the background colour; the copy arguments start after it.
    AlphaCopyBitmapZT(s32.soft, n8.native, 0, 0, 0, -1, -1, 0, 0);
    DisableBitmapZT(s8.soft, nullptr);
    DisableBitmapZT(n8.native, nullptr);
    // The casts are needed to choose an overload, since a bare nullptr fits both bitmap types.
    CopyBitmapZT(static_cast<const ZTBitmap *>(nullptr), s32.soft, 0, 0, -1, -1, 0, 0);
    ScaleBitmapZT(s32.soft, static_cast<ZTBitmap *>(nullptr), nullptr, nullptr);
    EXPECT_EQ(s8.bytes(), before8);
    EXPECT_EQ(s32.bytes(), before32);
    EXPECT_EQ(n8.bytes(), beforeN8);
    EXPECT_EQ(n24.bytes(), beforeN24);
}
