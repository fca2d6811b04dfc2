# The program version that AppVersion reports comes from the project version.
target_compile_definitions(q_core PRIVATE
  QUIRELLE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
  QUIRELLE_VERSION_MINOR=${PROJECT_VERSION_MINOR}
  QUIRELLE_VERSION_PATCH=${PROJECT_VERSION_PATCH})
