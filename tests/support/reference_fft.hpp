// The discrete Fourier transform in double precision, by a radix-2 FFT whose
// twiddles are each computed directly (no recurrence), so its error stays near
// 1e-16 of the largest value: the reference the Q15 example and the window
// spectra are measured against.
#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

namespace fft_tables::support {

// X[k] = sum of x[n] e^(-2 pi j k n / N); the size must be a power of two.
inline std::vector<std::complex<double>> reference_dft(std::vector<std::complex<double>> x) {
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(x[i], x[j]);
        }
    }
    const double pi = std::acos(-1.0);
    std::vector<std::complex<double>> twiddle(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k) {
        twiddle[k] = std::polar(1.0, -2 * pi * static_cast<double>(k) / static_cast<double>(n));
    }
    for (std::size_t size = 2; size <= n; size *= 2) {
        const std::size_t step = n / size;
        for (std::size_t start = 0; start < n; start += size) {
            for (std::size_t j = 0; j < size / 2; ++j) {
                const std::complex<double> t = x[start + j + size / 2] * twiddle[j * step];
                x[start + j + size / 2] = x[start + j] - t;
                x[start + j] += t;
            }
        }
    }
    return x;
}

}  // namespace fft_tables::support
