#pragma once
// Fixed names of the backend client.
namespace API::Constants {

// Path of the API under the backend origin.
inline constexpr const char *APIBasePath = "/backend-api";
// A backend run on this device by a developer; the staff may point the client at it.
inline constexpr const char *LocalhostAPIBase = "https://localhost:8000/api";
inline constexpr const char *TVKClientType = "ios";
// The response header that carries the request id.
inline constexpr const char *RequestIdHeaderName = "cf-ray";
// The public status documents, at the root of the backend origin (no token).
inline constexpr const char *ServerStatusPath = "/public-api/mobile/server_status/v1";
inline constexpr const char *AppSupportStatusPath = "/public-api/mobile/app_support_status/v1";
// The backend's session cookies that logging out deletes.
inline constexpr const char *UserCookieNames[] = {"_puid"};

} // namespace API::Constants
