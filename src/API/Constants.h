#pragma once
// Fixed names of the backend client.
namespace API::Constants {

// Path of the API under the backend origin.
inline constexpr const char *APIBasePath = "/backend-api";
inline constexpr const char *TVKClientType = "ios";
// The response header that carries the request id.
inline constexpr const char *RequestIdHeaderName = "cf-ray";
// The public status documents, at the root of the backend origin (no token).
inline constexpr const char *ServerStatusPath = "/public-api/mobile/server_status/v1";
inline constexpr const char *AppSupportStatusPath = "/public-api/mobile/app_support_status/v1";
// The backend's session cookies that logging out deletes.
inline constexpr const char *UserCookieNames[] = {"_puid"};

} // namespace API::Constants
