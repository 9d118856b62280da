// The bytes every platform must print, as FNV-1a digests of the three files.
#pragma once

#include <cstdint>
#include <string>

namespace fft_tables::support {

// FNV-1a digests of the three files, with "\n" line ends, for N = 2^bits as
// the numeric model prints them. Every platform must print the same bytes, so
// every build checks its files against the same digests.
struct golden_digests {
    int bits;
    std::uint64_t bitrev, sincos, windows;
};

inline constexpr golden_digests golden[] = {
    {1, 0x13f4056855ed7c6fu, 0x0560ede21d578bb6u, 0x9e04447bb0ac77c0u},
    {2, 0x19ff067b4849f66fu, 0xf53d471183774081u, 0x026f9bff739851c6u},
    {3, 0xe8c011e8a1220f1bu, 0xd37ced562aefa270u, 0xa82b87bb49af9d00u},
    {4, 0xb913bfca5247f8c5u, 0x38dbe01d438ede2cu, 0x1a39022443595360u},
    {5, 0x2c586e62dfcd6d7du, 0x7f1acf631d5d9ed2u, 0x4e2a8a91b33af9eau},
    {6, 0x031eb286eac2a971u, 0x82465917bef5c317u, 0x7e771d5419533e17u},
    {7, 0x71c0985e79a4acc8u, 0x8d5f50a85c2eee3eu, 0x4ec43564cfcdd598u},
    {8, 0xddcbe610fe958632u, 0x19cd4bd7143bfaa4u, 0xdbe1f9fafce4bb96u},
    {9, 0xb71e00e51e18fa6bu, 0x1575b5d3f4c4e67fu, 0xe41d6c59d6a427d9u},
    {10, 0x1e5d0893ab3e856fu, 0x0c0f67eb4de28d3eu, 0x1ed0e09c440d149eu},
    {11, 0x7e6d88f0ef0a9067u, 0x12a5b8a7948ceab5u, 0x2ac0413d222e665fu},
    {12, 0x218d41403410996bu, 0xc864cf8c65ca790eu, 0x7147c34b0a94c4b8u},
    {13, 0xdac38b4ed2a923bfu, 0x5b6099a18dbb4dbbu, 0x2b0e7f8ad7c71adfu},
    {14, 0x7a9c60a4514a3f1fu, 0xd1acc2df03f5cc89u, 0x4eb64cee82dfe0cbu},
    {15, 0xa330e6333a778fdfu, 0x8779845c94325b3du, 0xcce3a17519a6859bu},
    {16, 0x49d9003f57095c8du, 0x8a1fe49eca43ffcau, 0x4e6cd7096ab9e404u},
    {17, 0xe70a05f34a95814fu, 0xf27dbe5d2a70e10bu, 0x8a8e102469525609u},
    {18, 0xae527981d50f7367u, 0x504720785fe64b6fu, 0x4b595a613511b200u},
    {19, 0x7ecbe2f8b3afe61fu, 0x0099db1ff206a242u, 0xb20171753aa8b472u},
    {20, 0x4ab23e15d6ae9c01u, 0x0c38cb080f6bfe83u, 0x0ade8156645a5ee8u},
};

inline std::uint64_t fnv1a(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    }
    return hash;
}

}  // namespace fft_tables::support
