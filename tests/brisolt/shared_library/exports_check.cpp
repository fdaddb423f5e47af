// Loads Brisolt.so as a user program would and finds the exported names:
// plain names for the C boundary and the numerical kit, typed (mangled)
// names for the physics overloads and the exact-size containers.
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
    // physics
    "_Z3Ek4fff",
    "_Z8LifeTimef",
    "_Z8isubtimef",
    "_Z8pufftimef",
    "_Z7sqrtphiff7vector3",
    "_Z7sqrtphifff7vector3",
    "_Z7sqrtphifff7vector3b",
    "_Z3phiff7vector3",
    "_Z3phifff7vector3b",
    "_Z3phifff7vector3blllS_",
    "_Z12SimpleStrain7vector3ffPS_",
    "_Z11IrrotStrainfi",
    "_Z14alphaEpsilon23f",
    "_Z6phiIntfff7vector3S_bf",
    "_Z6phiIntfff7vector3S_bfii",
    "_Z9fspecSincdd",
    "_Z4sincf",
    "_Z8adapint2PFdddEdddddlPlS1_",
    "_Z5Msqrt7matrix3",
    "_Z11SetLimNormKiPffS_",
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
    "_Z7turb3dPPPPPfilll7vector3ffflS3_bb",
};

TEST_F(BrisoltLibrary, LoadsByFileName) {
  ASSERT_NE(handle_, nullptr) << dlerror();
}

TEST_F(BrisoltLibrary, ExportsEveryNamedSymbol) {
  ASSERT_NE(handle_, nullptr);
  for (const char *name : kExports)
    EXPECT_NE(dlsym(handle_, name), nullptr) << name;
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
