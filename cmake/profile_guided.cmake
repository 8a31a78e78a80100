# A profile-guided build (RCPCNV_PGO, GCC, Release). Before the program is
# compiled, a training build of the same sources with the same options, but
# instrumented, converts a synthetic collection; the program is then
# compiled with the counts that run left, so that the compiler inlines and
# lays out the code by how often each path runs. What that buys is measured
# in the table of bench/README.md.
#
# The counts are kept by object file, named by its path from the top of the
# build folder, so the training build's folder and this one must share their
# layout: the training build is this project configured anew in pgo-training/.
# (GCC files the counts of a function local to its file under an id that
# takes in the source's full name; the training build compiles the same
# sources, so the ids match. What makes the program follow its folder is a
# training run whose counts do, which train_profile.cmake keeps from
# happening.) The training is run again whenever a source of the program
# changes, and every object of the program depends on it.

set(pgo_build ${PROJECT_BINARY_DIR}/pgo-training)
set(pgo_profile ${PROJECT_BINARY_DIR}/pgo-profile)
set(pgo_stamp ${pgo_profile}/trained)
file(GLOB_RECURSE pgo_inputs CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.cc ${PROJECT_SOURCE_DIR}/src/*.h
     ${PROJECT_SOURCE_DIR}/src/*CMakeLists.txt)
add_custom_command(
  OUTPUT ${pgo_stamp}
  # Counts from an earlier training would be added to, not replaced.
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${pgo_profile}
  COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${pgo_build}
          -G ${CMAKE_GENERATOR} -DCMAKE_BUILD_TYPE=Release
          -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
          -DCMAKE_CXX_FLAGS_RELEASE=${CMAKE_CXX_FLAGS_RELEASE}
          -DBUILD_TESTING=OFF -DRCPCNV_BENCH=OFF -DRCPCNV_PGO=OFF
          -DRCPCNV_HARDEN=${RCPCNV_HARDEN} -DRCPCNV_WERROR=${RCPCNV_WERROR}
          -DRCPCNV_PGO_TRAINING=${pgo_profile}
  # A build of its own, not one under this build's make.
  COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS
          ${CMAKE_COMMAND} --build ${pgo_build} --parallel 4
          --target rcpcnv rcpcnv_training_collection
  COMMAND ${CMAKE_COMMAND} -DGENERATOR=${pgo_build}/rcpcnv_training_collection
          -DPROGRAM=${pgo_build}/rcpcnv -DWORK=${pgo_build}
          -P ${PROJECT_SOURCE_DIR}/cmake/train_profile.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${pgo_stamp}
  DEPENDS ${pgo_inputs} ${PROJECT_SOURCE_DIR}/bench/make_collection.cc
          ${PROJECT_SOURCE_DIR}/cmake/train_profile.cmake
  COMMENT "Training the converter for the profile-guided build"
  VERBATIM)
add_custom_target(rcpcnv_profile DEPENDS ${pgo_stamp})

# Compiles every object of the program with the counts, after the training,
# and again after each one; code without counts (a file the training run
# never reached) is compiled as usual. Call once the program's targets exist.
function(rcpcnv_use_profile)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE -fprofile-use=${pgo_profile}
                           -fprofile-prefix-path=${PROJECT_BINARY_DIR}
                           -Wno-missing-profile)
    add_dependencies(${target} rcpcnv_profile)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    list(TRANSFORM sources PREPEND ${folder}/)
    set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND
                 PROPERTY OBJECT_DEPENDS ${pgo_stamp})
  endforeach()
endfunction()
