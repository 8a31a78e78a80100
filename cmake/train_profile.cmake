# The training run of a profile-guided build: the instrumented converter of
# the training build converts a synthetic collection, and its counts land in
# the profile folder. The run is the same wherever the build folder is and
# whatever the builder's locale: the converter is given names relative to
# WORK, its working folder, and the locale variables are fixed, so that the
# counts, and so the program compiled with them, do not take in the path or
# the environment.
#   cmake -DGENERATOR=make_collection -DPROGRAM=rcpcnv -DWORK=folder
#         -P train_profile.cmake
foreach(variable GENERATOR PROGRAM WORK)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "train_profile.cmake needs -D${variable}=...")
  endif()
endforeach()

set(ENV{LC_ALL} C.UTF-8)
set(ENV{LC_CTYPE} C.UTF-8)
set(ENV{LANG} C.UTF-8)
# Another seed than bench/run's, so that the build is not trained on the
# collection it is measured on. The standard collection and the mixed one
# (real, random and standard records interleaved), so that the paths that
# cooks' own recipes and damaged or foreign bytes take are laid out as warm
# too.
foreach(kind standard mixed)
  execute_process(
    COMMAND ${GENERATOR} --megabytes 10 --seed 2 --kind ${kind}
            --output training.txt
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "making the ${kind} training collection failed: ${status}")
  endif()
  execute_process(
    COMMAND ${PROGRAM} training.txt training.dkf
    WORKING_DIRECTORY ${WORK}
    OUTPUT_FILE ${WORK}/training-progress.txt
    ERROR_FILE ${WORK}/training-console.txt
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the ${kind} training conversion failed: ${status}")
  endif()
  file(REMOVE ${WORK}/training.txt ${WORK}/training.dkf)
endforeach()
