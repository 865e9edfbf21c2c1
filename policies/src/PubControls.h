// Control identifiers of the publication channel dialogs, which the checks
// of a channel name and the dialogs focus.
#pragma once

namespace policies {

// Identifiers of the dialog controls, kept in an unscoped enum so that they pass as plain int.
// Values are not unique: kFileNameEdit and kHttpFileEdit are both 22317, kPathEdit and
// kExtraNameEdit both 22319, kLdapServerCertEdit and kDataNameEdit both 22327. A number alone
// therefore does not tell which field is meant, and a switch cannot list both names of such a
// pair.
enum : int {
    kTypeBox = 22699, kProfileBox = 22700, kModeBox = 22793, kScheduleEdit = 29528, kNameEdit = 22312,
    kDescriptionEdit = 22318, kRetryCountEdit = 22313, kRetryCountSpin = 22314, kRetryIntervalEdit = 22315,
    kRetryIntervalSpin = 22316, kFileNameEdit = 22317, kPathEdit = 22319, kServerEdit = 22308, kPortEdit = 22309,
    kPortSpin = 22367, kUserEdit = 22310, kPasswordEdit = 22311, kCaEdit = 22325, kClientCertEdit = 22326,
    kClientKeyEdit = 22328, kLdapServerCertEdit = 22327, kSenderDomainEdit = 22302, kSenderEdit = 22303,
    kRecipientEdit = 22304, kAttachmentEdit = 22305, kSubjectEdit = 22330, kMessageEdit = 22333, kAppEdit = 22321,
    kDataFieldEdit = 22323, kDataNameEdit = 22327, kHttpFileEdit = 22317, kResponseEdit = 22329,
    kExtraNameEdit = 22319, kExtraDataEdit = 22320, kBaseDnEdit = 22306, kAttributeEdit = 22307,
    kNameTemplateEdit = 22346, kModuleEdit = 22334, kScheduleHelp = 29614, kScheduleFormats = 29615
};

} // namespace policies
