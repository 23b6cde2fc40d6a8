#include "picture/float_idct.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>

// The method table the decompressor calls (jpeg_inverse_dct), which
// jpeglib.h leaves opaque.
#include <jpegint.h>

#if defined(__x86_64__) || defined(__i386__)
#define PAVO_FLOAT_IDCT_AVX2 1
#include <immintrin.h>
#endif

namespace pavo {

#ifdef PAVO_FLOAT_IDCT_AVX2
namespace {

// The one-dimensional transform (Arai, Agui and Nakajima's, as libjpeg
// writes it) on eight lanes, with libjpeg-turbo's constants and order of
// operations: no operation is fused or reordered, so each lane rounds as the
// library's does.
struct Transform {
    __m256 v[8];
};

__attribute__((target("avx2"))) inline Transform Idct8(const Transform& in)
{
    const __m256 c1414 = _mm256_set1_ps(1.414213562373095048801689f);
    const __m256 c1847 = _mm256_set1_ps(1.847759065022573512256366f);
    const __m256 c1082 = _mm256_set1_ps(1.082392200292393968799446f);
    const __m256 cm2613 = _mm256_set1_ps(-2.613125929752753055713286f);
    // Even part.
    const __m256 tmp10 = _mm256_add_ps(in.v[0], in.v[4]);
    const __m256 tmp11 = _mm256_sub_ps(in.v[0], in.v[4]);
    const __m256 tmp13 = _mm256_add_ps(in.v[2], in.v[6]);
    const __m256 tmp12 = _mm256_sub_ps(_mm256_mul_ps(_mm256_sub_ps(in.v[2], in.v[6]), c1414), tmp13);
    const __m256 tmp0 = _mm256_add_ps(tmp10, tmp13);
    const __m256 tmp3 = _mm256_sub_ps(tmp10, tmp13);
    const __m256 tmp1 = _mm256_add_ps(tmp11, tmp12);
    const __m256 tmp2 = _mm256_sub_ps(tmp11, tmp12);
    // Odd part.
    const __m256 z11 = _mm256_add_ps(in.v[1], in.v[7]);
    const __m256 z13 = _mm256_add_ps(in.v[5], in.v[3]);
    const __m256 z12 = _mm256_sub_ps(in.v[1], in.v[7]);
    const __m256 z10 = _mm256_sub_ps(in.v[5], in.v[3]);
    const __m256 tmp7 = _mm256_add_ps(z11, z13);
    const __m256 odd11 = _mm256_mul_ps(_mm256_sub_ps(z11, z13), c1414);
    const __m256 z5 = _mm256_mul_ps(_mm256_add_ps(z10, z12), c1847);
    const __m256 odd12 = _mm256_add_ps(_mm256_mul_ps(z10, cm2613), z5);
    const __m256 odd10 = _mm256_sub_ps(_mm256_mul_ps(z12, c1082), z5);
    const __m256 tmp6 = _mm256_sub_ps(odd12, tmp7);
    const __m256 tmp5 = _mm256_sub_ps(odd11, tmp6);
    const __m256 tmp4 = _mm256_add_ps(odd10, tmp5);
    Transform out;
    out.v[0] = _mm256_add_ps(tmp0, tmp7);
    out.v[7] = _mm256_sub_ps(tmp0, tmp7);
    out.v[1] = _mm256_add_ps(tmp1, tmp6);
    out.v[6] = _mm256_sub_ps(tmp1, tmp6);
    out.v[2] = _mm256_add_ps(tmp2, tmp5);
    out.v[5] = _mm256_sub_ps(tmp2, tmp5);
    out.v[4] = _mm256_add_ps(tmp3, tmp4);
    out.v[3] = _mm256_sub_ps(tmp3, tmp4);
    return out;
}

__attribute__((target("avx2"))) inline Transform Transposed(const Transform& m)
{
    const __m256 t0 = _mm256_unpacklo_ps(m.v[0], m.v[1]);
    const __m256 t1 = _mm256_unpackhi_ps(m.v[0], m.v[1]);
    const __m256 t2 = _mm256_unpacklo_ps(m.v[2], m.v[3]);
    const __m256 t3 = _mm256_unpackhi_ps(m.v[2], m.v[3]);
    const __m256 t4 = _mm256_unpacklo_ps(m.v[4], m.v[5]);
    const __m256 t5 = _mm256_unpackhi_ps(m.v[4], m.v[5]);
    const __m256 t6 = _mm256_unpacklo_ps(m.v[6], m.v[7]);
    const __m256 t7 = _mm256_unpackhi_ps(m.v[6], m.v[7]);
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44);
    const __m256 s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 s2 = _mm256_shuffle_ps(t1, t3, 0x44);
    const __m256 s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 s4 = _mm256_shuffle_ps(t4, t6, 0x44);
    const __m256 s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 s6 = _mm256_shuffle_ps(t5, t7, 0x44);
    const __m256 s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    Transform out;
    out.v[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
    out.v[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
    out.v[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
    out.v[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
    out.v[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
    out.v[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
    out.v[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
    out.v[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
    return out;
}

// A float lane rounded to an integer eighth as the library does it: adding
// 1.5 * 2^26 leaves round(x / 8) in the low 16 bits of the sum's bits, taken
// as a signed 16-bit value (here widened to 32 bits again).
__attribute__((target("avx2"))) inline __m256i RoundedEighths(__m256 x)
{
    const __m256i bits = _mm256_castps_si256(_mm256_add_ps(x, _mm256_set1_ps(100663296.0f)));
    return _mm256_srai_epi32(_mm256_slli_epi32(bits, 16), 16);
}

__attribute__((target("avx2"))) void EightWideFloatIdct(j_decompress_ptr /*cinfo*/,
    jpeg_component_info* compptr, JCOEFPTR coef_block, JSAMPARRAY output_buf, JDIMENSION output_col)
{
    const auto* table = static_cast<const float*>(compptr->dct_table);
    // Pass 1: the columns, one lane each; each vector a row of coefficients
    // dequantized.
    Transform rows;
    for (int k = 0; k < 8; ++k) {
        const __m128i coefficients = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coef_block + k * 8));
        rows.v[k] = _mm256_mul_ps(
            _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(coefficients)), _mm256_loadu_ps(table + k * 8));
    }
    // Pass 2: the rows, one lane each.
    const Transform columns = Idct8(Transposed(Idct8(rows)));
    // Saturated to -128..127 and moved to 0..255 (packsswb, paddb), then
    // the 8 x 8 bytes turned back from columns to rows.
    const __m256i c01 = _mm256_packs_epi32(RoundedEighths(columns.v[0]), RoundedEighths(columns.v[1]));
    const __m256i c23 = _mm256_packs_epi32(RoundedEighths(columns.v[2]), RoundedEighths(columns.v[3]));
    const __m256i c45 = _mm256_packs_epi32(RoundedEighths(columns.v[4]), RoundedEighths(columns.v[5]));
    const __m256i c67 = _mm256_packs_epi32(RoundedEighths(columns.v[6]), RoundedEighths(columns.v[7]));
    const __m256i centre = _mm256_set1_epi8(static_cast<char>(CENTERJSAMPLE));
    // Each 128-bit lane: columns 0-3 (or 4-7) of rows 0-3 (or 4-7), column by column.
    const __m256i left = _mm256_add_epi8(_mm256_packs_epi16(c01, c23), centre);
    const __m256i right = _mm256_add_epi8(_mm256_packs_epi16(c45, c67), centre);
    const __m256i row_by_row = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8,
        12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m256i left_rows = _mm256_shuffle_epi8(left, row_by_row);
    const __m256i right_rows = _mm256_shuffle_epi8(right, row_by_row);
    // Rows 0, 1 | 4, 5 and rows 2, 3 | 6, 7, each row's eight bytes whole.
    const __m256i even = _mm256_unpacklo_epi32(left_rows, right_rows);
    const __m256i odd = _mm256_unpackhi_epi32(left_rows, right_rows);
    const auto store = [&](int row, __m128i pair, bool high) {
        JSAMPLE* out = output_buf[row] + output_col;
        if (high) {
            _mm_storeh_pd(reinterpret_cast<double*>(out), _mm_castsi128_pd(pair));
        } else {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out), pair);
        }
    };
    const __m128i rows01 = _mm256_castsi256_si128(even);
    const __m128i rows45 = _mm256_extracti128_si256(even, 1);
    const __m128i rows23 = _mm256_castsi256_si128(odd);
    const __m128i rows67 = _mm256_extracti128_si256(odd, 1);
    store(0, rows01, false);
    store(1, rows01, true);
    store(2, rows23, false);
    store(3, rows23, true);
    store(4, rows45, false);
    store(5, rows45, true);
    store(6, rows67, false);
    store(7, rows67, true);
}

// Sample blocks: a dozen coefficients of every size, sparse and dense, even
// the largest a corrupt picture can hold, deterministic.
void FillSample(int sample, JCOEF* block)
{
    std::uint32_t state = 0x9E3779B9u * static_cast<std::uint32_t>(sample + 1);
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const int range_bits = 4 + sample % 13; // up to the whole 16-bit range
    const int kept_in_16 = 1 + (sample / 13) % 16; // how many of 16 are non-zero
    for (int i = 0; i < DCTSIZE2; ++i) {
        const bool kept = i == 0 || static_cast<int>(next() % 16) < kept_in_16;
        const auto value
            = static_cast<std::int32_t>(next() & ((1u << range_bits) - 1)) - (1 << (range_bits - 1));
        block[i] = kept ? static_cast<JCOEF>(value) : JCOEF { 0 };
    }
}

bool SameAsTheLibrarys(j_decompress_ptr cinfo, jpeg_component_info* compptr, inverse_DCT_method_ptr library)
{
    constexpr int kSamples = 13 * 16 * 2;
    for (int sample = 0; sample < kSamples; ++sample) {
        alignas(32) std::array<JCOEF, DCTSIZE2> block {};
        FillSample(sample, block.data());
        alignas(32) std::array<std::array<JSAMPLE, DCTSIZE>, DCTSIZE> theirs {};
        alignas(32) std::array<std::array<JSAMPLE, DCTSIZE>, DCTSIZE> ours {};
        std::array<JSAMPROW, DCTSIZE> their_rows {};
        std::array<JSAMPROW, DCTSIZE> our_rows {};
        for (int row = 0; row < DCTSIZE; ++row) {
            their_rows[row] = theirs[row].data();
            our_rows[row] = ours[row].data();
        }
        std::array<JCOEF, DCTSIZE2> copy = block; // the library may use its block as workspace
        library(cinfo, compptr, copy.data(), their_rows.data(), 0);
        EightWideFloatIdct(cinfo, compptr, block.data(), our_rows.data(), 0);
        if (theirs != ours) {
            return false;
        }
    }
    return true;
}

} // namespace
#endif

bool UseEightWideFloatIdct(jpeg_decompress_struct& cinfo)
{
#ifdef PAVO_FLOAT_IDCT_AVX2
    if (cinfo.dct_method != JDCT_FLOAT || cinfo.idct == nullptr || !__builtin_cpu_supports("avx2")) {
        return false;
    }
    // The library's method, and whether ours gives its bytes: decided with
    // the first picture's table, once per run.
    static std::once_flag checked;
    static inverse_DCT_method_ptr library = nullptr;
    static bool same = false;
    jpeg_component_info* first = cinfo.comp_info;
    if (cinfo.num_components < 1 || first->DCT_scaled_size != DCTSIZE || first->dct_table == nullptr) {
        return false;
    }
    std::call_once(checked, [&] {
        library = cinfo.idct->inverse_DCT[0];
        same = SameAsTheLibrarys(&cinfo, first, library);
    });
    if (!same) {
        return false;
    }
    bool used = false;
    for (int ci = 0; ci < cinfo.num_components; ++ci) {
        jpeg_component_info& component = cinfo.comp_info[ci];
        if (cinfo.idct->inverse_DCT[ci] == library && component.DCT_scaled_size == DCTSIZE) {
            cinfo.idct->inverse_DCT[ci] = EightWideFloatIdct;
            used = true;
        }
    }
    return used;
#else
    (void)cinfo;
    return false;
#endif
}

} // namespace pavo
