# cmake -DFROM=<committed corpus> -DTO=<scratch> -P fresh_corpus.cmake
# The scratch directory becomes an exact copy of the committed corpus.
file(REMOVE_RECURSE ${TO})
file(MAKE_DIRECTORY ${TO})
file(GLOB seeds ${FROM}/*)
file(COPY ${seeds} DESTINATION ${TO})
