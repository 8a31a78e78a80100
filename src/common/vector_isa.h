// Which vector instructions this build uses, decided here and nowhere else.
//
// A kernel is a small job over bytes with one public function and its
// contract (FilledFields, FindSteeringByte, SplitIngredientField, ...).
// Behind the function sit a portable version, which every build compiles
// and whose tests run on every machine, and, where it pays for itself, a
// version for the vector instructions named here. The public function
// calls RCPCNV_VECTOR_OR_PORTABLE(vector, portable), which takes one of the
// two by this header alone; the vector versions and their tests are
// compiled under `#if RCPCNV_SSE2`. The domain code calls the public
// function, never a version or an intrinsic.
//
// SSE2 is there on every x86-64 processor and in x86 builds that ask for
// it, not in Debian's i386 (i686) builds. NEON for arm64 would be named here
// too, once a kernel's NEON version pays for itself. A build of the portable
// versions only (RCPCNV_PORTABLE) names none.

#ifndef RCPCNV_COMMON_VECTOR_ISA_H_
#define RCPCNV_COMMON_VECTOR_ISA_H_

#if defined(__SSE2__) && !defined(RCPCNV_PORTABLE)
#define RCPCNV_SSE2 1
#include <emmintrin.h>
#else
#define RCPCNV_SSE2 0
#endif

#if RCPCNV_SSE2
#define RCPCNV_VECTOR_OR_PORTABLE(vector, portable) vector
#else
#define RCPCNV_VECTOR_OR_PORTABLE(vector, portable) portable
#endif

#endif  // RCPCNV_COMMON_VECTOR_ISA_H_
