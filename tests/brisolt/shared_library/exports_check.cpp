// Loads Brisolt.so as a user program would and finds the exported names:
// plain names for the C boundary and the numerical kit, typed (mangled)
// names for the exact-size containers and, in namespace brisolt, the physics.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

class BrisoltLibrary : public testing::Test {
protected:
  // Kept loaded to the end of the process: the OpenMP runtime the library
  // pulls in does not support being unloaded.
  static void SetUpTestSuite() { handle_ = dlopen(BRISOLT_SO_PATH, RTLD_NOW | RTLD_LOCAL); }
  static void *handle_;
};
void *BrisoltLibrary::handle_ = nullptr;

const char *const kExports[] = {
    // C boundary and numerical kit
    "DoTheSimulationP",
    "get_version",
    "echo_version",
    "LifeTimeModel",
    "nrerror",
    "ran1",
    "gasdev",
    "fourn",
    "rlft3",
    "jacobi",
    "splint",
    "vector",
    "ivector",
    "cvector",
    "lvector",
    "dvector",
    "matrix",
    "dmatrix",
    "imatrix",
    "submatrix",
    "convert_matrix",
    "f3tensor",
    "free_vector",
    "free_ivector",
    "free_cvector",
    "free_lvector",
    "free_dvector",
    "free_matrix",
    "free_dmatrix",
    "free_imatrix",
    "free_submatrix",
    "free_convert_matrix",
    "free_f3tensor",
    // exact-size containers
    "_Z6vectorll",
    "_Z6matrixllll",
    "_Z11free_vectorPfll",
    "_Z11free_matrixPPfllll",
    "_Z9f3tensorKllllllPf",
    "_Z14free_f3tensorKPPPfllllll",
    // physics, in namespace brisolt
    "_ZN7brisolt3Ek4Efff",
    "_ZN7brisolt8LifeTimeEf",
    "_ZN7brisolt8isubtimeEf",
    "_ZN7brisolt8pufftimeEf",
    "_ZN7brisolt7sqrtphiEffNS_7vector3E",
    "_ZN7brisolt7sqrtphiEfffNS_7vector3E",
    "_ZN7brisolt7sqrtphiEfffNS_7vector3Eb",
    "_ZN7brisolt3phiEffNS_7vector3E",
    "_ZN7brisolt3phiEfffNS_7vector3Eb",
    "_ZN7brisolt3phiEfffNS_7vector3EblllS0_",
    "_ZN7brisolt12SimpleStrainENS_7vector3EffPS0_",
    "_ZN7brisolt11IrrotStrainEfi",
    "_ZN7brisolt14alphaEpsilon23Ef",
    "_ZN7brisolt6phiIntEfffNS_7vector3ES0_bf",
    "_ZN7brisolt6phiIntEfffNS_7vector3ES0_bfii",
    "_ZN7brisolt9fspecSincEdd",
    "_ZN7brisolt4sincEf",
    "_ZN7brisolt8adapint2EPFdddEdddddlPlS2_",
    "_ZN7brisolt5MsqrtENS_7matrix3E",
    "_ZN7brisolt11SetLimNormKEiPffS0_",
    "brisolt_set_progress",
    "brisolt_get_progress",
    "brisolt_set_echo",
    "brisolt_set_threads",
    "brisolt_max_threads",
    "brisolt_threads",
    "brisolt_working_bytes",
    "brisolt_simulate_box",
    "brisolt_constrain",
    "brisolt_constrain_working_bytes",
    "brisolt_part_colour_constrained",
    "brisolt_set_fatal_handler",
    "_ZN7brisolt7turb3dPEPPPPfilllNS_7vector3EffflS4_bb",
};

TEST_F(BrisoltLibrary, LoadsByFileName) {
  ASSERT_NE(handle_, nullptr) << dlerror();
}

TEST_F(BrisoltLibrary, ExportsEveryNamedSymbol) {
  ASSERT_NE(handle_, nullptr);
  for (const char *name : kExports)
    EXPECT_NE(dlsym(handle_, name), nullptr) << name;
}

// The physics under its names from before the namespace, which a user's own
// global functions of the same names would collide with.
const char *const kGlobalPhysics[] = {
    "_Z3Ek4fff",
    "_Z8LifeTimef",
    "_Z7sqrtphifff7vector3b",
    "_Z3phiff7vector3",
    "_Z4sincf",
    "_Z5Msqrt7matrix3",
    "_Z11SetLimNormKiPffS_",
    "_Z7turb3dPPPPPfilll7vector3ffflS3_bb",
};

TEST_F(BrisoltLibrary, ExportsThePhysicsOnlyInsideItsNamespace) {
  ASSERT_NE(handle_, nullptr);
  for (const char *name : kGlobalPhysics)
    EXPECT_EQ(dlsym(handle_, name), nullptr) << name;
}

TEST_F(BrisoltLibrary, GetVersionWritesExactly255Bytes) {
  ASSERT_NE(handle_, nullptr);
  auto get_version = reinterpret_cast<void (*)(char *)>(dlsym(handle_, "get_version"));
  ASSERT_NE(get_version, nullptr);
  char buf[256];
  std::memset(buf, 'x', sizeof buf);
  get_version(buf);
  EXPECT_STREQ(buf, "1.5");
  for (int i = 3; i < 255; i++)
    EXPECT_EQ(buf[i], '\0') << i;
  EXPECT_EQ(buf[255], 'x');
}

} // namespace
