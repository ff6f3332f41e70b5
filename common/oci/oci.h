// Our own declarations of the Oracle Call Interface entry points, types and constants that
// Quillmark calls. Written from Oracle's public OCI documentation; shared by the client
// (src/dbaccess, which loads the library at run time) and the simulated server (oraclesim/oci,
// which exports the same entry points).
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char ub1;
typedef signed char sb1;
typedef unsigned short ub2;
typedef short sb2;
typedef unsigned int ub4;
typedef int sb4;
typedef int sword;
typedef unsigned int uword;
typedef int eword;
typedef unsigned long ub8;
typedef long sb8;
typedef unsigned char OraText;
typedef unsigned char oratext;
typedef unsigned short utext;

typedef struct OCIEnv OCIEnv;
typedef struct OCIError OCIError;
typedef struct OCISvcCtx OCISvcCtx;
typedef struct OCIStmt OCIStmt;
typedef struct OCIBind OCIBind;
typedef struct OCIDefine OCIDefine;
typedef struct OCIDescribe OCIDescribe;
typedef struct OCIServer OCIServer;
typedef struct OCISession OCISession;
typedef struct OCITrans OCITrans;
typedef struct OCIParam OCIParam;
typedef struct OCISnapshot OCISnapshot;
typedef struct OCILobLocator OCILobLocator;

/* Piecewise LOB reads hand each piece to this callback. */
typedef sb4 (*OCICallbackLobRead)(void *ctxp, const void *bufp, ub4 len, ub1 piece);
/* Piecewise LOB writes ask this callback for each piece after the first: it fills bufp, sets
   *lenp to the piece's length and *piece to OCI_NEXT_PIECE or OCI_LAST_PIECE. */
typedef sb4 (*OCICallbackLobWrite)(void *ctxp, void *bufp, ub4 *lenp, ub1 *piece);

/* Numeric constants (values as Oracle documents them). */
#define OCI_HTYPE_ENV                    (1)
#define OCI_HTYPE_ERROR                  (2)
#define OCI_HTYPE_SVCCTX                 (3)
#define OCI_HTYPE_STMT                   (4)
#define OCI_HTYPE_BIND                   (5)
#define OCI_HTYPE_DEFINE                 (6)
#define OCI_HTYPE_DESCRIBE               (7)
#define OCI_HTYPE_SERVER                 (8)
#define OCI_HTYPE_SESSION                (9)
#define OCI_HTYPE_AUTHINFO               (9)
#define OCI_HTYPE_TRANS                  (10)
#define OCI_HTYPE_COMPLEXOBJECT          (11)
#define OCI_HTYPE_SECURITY               (12)
#define OCI_HTYPE_SUBSCRIPTION           (13)
#define OCI_HTYPE_SPOOL                  (27)
#define OCI_DTYPE_LOB                    (50)
#define OCI_DTYPE_SNAP                   (51)
#define OCI_DTYPE_RSET                   (52)
#define OCI_DTYPE_PARAM                  (53)
#define OCI_DTYPE_ROWID                  (54)
#define OCI_DTYPE_COMPLEXOBJECTCOMP      (55)
#define OCI_DTYPE_FILE                   (56)
#define OCI_FILE_READONLY                (1)
#define OCI_DTYPE_AQENQ_OPTIONS          (57)
#define OCI_DTYPE_AQDEQ_OPTIONS          (58)
#define OCI_DTYPE_AQMSG_PROPERTIES       (59)
#define OCI_DTYPE_AQAGENT                (60)
#define OCI_DTYPE_INTERVAL_YM            (62)
#define OCI_DTYPE_INTERVAL_DS            (63)
#define OCI_DTYPE_TIMESTAMP              (68)
#define OCI_DTYPE_TIMESTAMP_TZ           (69)
#define OCI_DTYPE_TIMESTAMP_LTZ          (70)
#define OCI_DEFAULT                      (0)
#define OCI_THREADED                     (1)
#define OCI_OBJECT                       (2)
#define OCI_EVENTS                       (4)
#define OCI_NO_MUTEX                     (128)
#define OCI_ENV_NO_UCB                   (1)
#define OCI_ENV_NO_MUTEX                 (8)
#define OCI_BATCH_MODE                   (1)
#define OCI_EXACT_FETCH                  (2)
#define OCI_STMT_SCROLLABLE_READONLY     (8)
#define OCI_DESCRIBE_ONLY                (16)
#define OCI_COMMIT_ON_SUCCESS            (32)
#define OCI_NON_BLOCKING                 (64)
#define OCI_BATCH_ERRORS                 (128)
#define OCI_PARSE_ONLY                   (256)
#define OCI_RETURN_ROW_COUNT_ARRAY       (1048576)
#define OCI_MIGRATE                      (1)
#define OCI_SYSDBA                       (2)
#define OCI_SYSOPER                      (4)
#define OCI_PRELIM_AUTH                  (8)
#define OCI_STMT_CACHE                   (64)
#define OCI_AUTH                         (8)
#define OCI_CRED_RDBMS                   (1)
#define OCI_CRED_EXT                     (2)
#define OCI_CRED_PROXY                   (3)
#define OCI_SUCCESS                      (0)
#define OCI_SUCCESS_WITH_INFO            (1)
#define OCI_NO_DATA                      (100)
#define OCI_ERROR                        (-1)
#define OCI_INVALID_HANDLE               (-2)
#define OCI_NEED_DATA                    (99)
#define OCI_STILL_EXECUTING              (-3123)
#define OCI_CONTINUE                     (-24200)
#define OCI_ROWCBK_DONE                  (-24201)
#define OCI_FETCH_CURRENT                (1)
#define OCI_FETCH_NEXT                   (2)
#define OCI_FETCH_FIRST                  (4)
#define OCI_FETCH_LAST                   (8)
#define OCI_FETCH_PRIOR                  (16)
#define OCI_FETCH_ABSOLUTE               (32)
#define OCI_FETCH_RELATIVE               (64)
#define OCI_NTV_SYNTAX                   (1)
#define OCI_V7_SYNTAX                    (2)
#define OCI_V8_SYNTAX                    (3)
#define OCI_STMT_SELECT                  (1)
#define OCI_STMT_UPDATE                  (2)
#define OCI_STMT_DELETE                  (3)
#define OCI_STMT_INSERT                  (4)
#define OCI_STMT_CREATE                  (5)
#define OCI_STMT_DROP                    (6)
#define OCI_STMT_ALTER                   (7)
#define OCI_STMT_BEGIN                   (8)
#define OCI_STMT_DECLARE                 (9)
#define OCI_STMT_CALL                    (10)
#define OCI_DATA_AT_EXEC                 (2)
#define OCI_DYNAMIC_FETCH                (2)
#define OCI_PIECEWISE                    (4)
#define OCI_BIND_SOFT                    (64)
#define OCI_DEFINE_SOFT                  (128)
#define OCI_TRANS_NEW                    (1)
#define OCI_TRANS_JOIN                   (2)
#define OCI_TRANS_RESUME                 (4)
#define OCI_TRANS_READONLY               (256)
#define OCI_TRANS_READWRITE              (512)
#define OCI_TRANS_SERIALIZABLE           (1024)
#define OCI_TRANS_TWOPHASE               (16777216)
#define OCI_ATTR_OBJECT                  (2)
#define OCI_ATTR_SQLCODE                 (4)
#define OCI_ATTR_ENV                     (5)
#define OCI_ATTR_SERVER                  (6)
#define OCI_ATTR_SESSION                 (7)
#define OCI_ATTR_TRANS                   (8)
#define OCI_ATTR_ROW_COUNT               (9)
#define OCI_ATTR_SQLFNCODE               (10)
#define OCI_ATTR_PREFETCH_ROWS           (11)
#define OCI_ATTR_NESTED_PREFETCH_ROWS    (12)
#define OCI_ATTR_PREFETCH_MEMORY         (13)
#define OCI_ATTR_NESTED_PREFETCH_MEMORY  (14)
#define OCI_ATTR_CHAR_COUNT              (15)
#define OCI_ATTR_PARAM_COUNT             (18)
#define OCI_ATTR_ROWID                   (19)
#define OCI_ATTR_CHARSET                 (20)
#define OCI_ATTR_USERNAME                (22)
#define OCI_ATTR_PASSWORD                (23)
#define OCI_ATTR_STMT_TYPE               (24)
#define OCI_ATTR_XID                     (27)
#define OCI_ATTR_CHARSET_ID              (31)
#define OCI_ATTR_CHARSET_FORM            (32)
#define OCI_ATTR_MAXDATA_SIZE            (33)
#define OCI_ATTR_ROWS_RETURNED           (42)
#define OCI_ATTR_NUM_DML_ERRORS          (73)
#define OCI_ATTR_DML_ROW_OFFSET          (74)
#define OCI_ATTR_PTYPE                   (123)
#define OCI_ATTR_PARAM                   (124)
#define OCI_ATTR_PARSE_ERROR_OFFSET      (129)
#define OCI_ATTR_SERVER_STATUS           (143)
#define OCI_ATTR_STATEMENT               (144)
#define OCI_ATTR_CURRENT_POSITION        (164)
#define OCI_ATTR_STMTCACHESIZE           (176)
#define OCI_ATTR_STMT_STATE              (182)
#define OCI_ATTR_BIND_COUNT              (190)
#define OCI_ATTR_ROWS_FETCHED            (197)
#define OCI_ATTR_CLIENT_IDENTIFIER       (278)
#define OCI_ATTR_CHAR_USED               (285)
#define OCI_ATTR_CHAR_SIZE               (286)
#define OCI_ATTR_MODULE                  (366)
#define OCI_ATTR_ACTION                  (367)
#define OCI_ATTR_CLIENT_INFO             (368)
#define OCI_ATTR_DRIVER_NAME             (424)
#define OCI_ATTR_DATA_SIZE               (1)
#define OCI_ATTR_DATA_TYPE               (2)
#define OCI_ATTR_DISP_SIZE               (3)
#define OCI_ATTR_NAME                    (4)
#define OCI_ATTR_PRECISION               (5)
#define OCI_ATTR_SCALE                   (6)
#define OCI_ATTR_IS_NULL                 (7)
#define OCI_ATTR_TYPE_NAME               (8)
#define OCI_ATTR_SCHEMA_NAME             (9)
#define OCI_ATTR_SUB_NAME                (10)
#define OCI_ATTR_POSITION                (11)
#define OCI_SERVER_NOT_CONNECTED         (0)
#define OCI_SERVER_NORMAL                (1)
#define SQLT_CHR                         (1)
#define SQLT_NUM                         (2)
#define SQLT_INT                         (3)
#define SQLT_FLT                         (4)
#define SQLT_STR                         (5)
#define SQLT_VNU                         (6)
#define SQLT_PDN                         (7)
#define SQLT_LNG                         (8)
#define SQLT_VCS                         (9)
#define SQLT_NON                         (10)
#define SQLT_RID                         (11)
#define SQLT_DAT                         (12)
#define SQLT_VBI                         (15)
#define SQLT_BFLOAT                      (21)
#define SQLT_BDOUBLE                     (22)
#define SQLT_BIN                         (23)
#define SQLT_LBI                         (24)
#define SQLT_UIN                         (68)
#define SQLT_SLS                         (91)
#define SQLT_LVC                         (94)
#define SQLT_LVB                         (95)
#define SQLT_AFC                         (96)
#define SQLT_AVC                         (97)
#define SQLT_IBFLOAT                     (100)
#define SQLT_IBDOUBLE                    (101)
#define SQLT_CUR                         (102)
#define SQLT_RDD                         (104)
#define SQLT_LAB                         (105)
#define SQLT_OSL                         (106)
#define SQLT_NTY                         (108)
#define SQLT_REF                         (110)
#define SQLT_CLOB                        (112)
#define SQLT_BLOB                        (113)
#define SQLT_BFILEE                      (114)
#define SQLT_BFILE                       (114)
#define SQLT_FILE                        (114)
#define SQLT_CFILEE                      (115)
#define SQLT_RSET                        (116)
#define SQLT_NCO                         (122)
#define SQLT_VST                         (155)
#define SQLT_ODT                         (156)
#define SQLT_DATE                        (184)
#define SQLT_TIMESTAMP                   (187)
#define SQLT_TIMESTAMP_TZ                (188)
#define SQLT_INTERVAL_YM                 (189)
#define SQLT_INTERVAL_DS                 (190)
#define SQLT_TIMESTAMP_LTZ               (232)
#define SQLT_BOL                         (252)
#define SQLCS_IMPLICIT                   (1)
#define SQLCS_NCHAR                      (2)
#define SQLCS_EXPLICIT                   (3)
#define SQLCS_FLEXIBLE                   (4)
#define SQLCS_LIT_NULL                   (5)
#define OCI_IND_NOTNULL                  (0)
#define OCI_IND_NULL                     (-1)
#define OCI_IND_BADNULL                  (-2)
#define OCI_ONE_PIECE                    (0)
#define OCI_FIRST_PIECE                  (1)
#define OCI_NEXT_PIECE                   (2)
#define OCI_LAST_PIECE                   (3)
#define OCI_ERROR_MAXMSG_SIZE            (1024)
#define OCI_ERROR_MAXMSG_SIZE2           (3072)
#define OCI_STRLS_CACHE_DELETE           (16)
#define OCI_NUMBER_SIZE                  (22)

/* Locale items of OCINlsGetInfo. */
#define OCI_NLS_DAYNAME1                 (1)
#define OCI_NLS_ABDAYNAME1               (8)
#define OCI_NLS_MONTHNAME1               (15)
#define OCI_NLS_ABMONTHNAME1             (27)
#define OCI_NLS_YES                      (39)
#define OCI_NLS_NO                       (40)
#define OCI_NLS_AM                       (41)
#define OCI_NLS_PM                       (42)
#define OCI_NLS_AD                       (43)
#define OCI_NLS_BC                       (44)
#define OCI_NLS_DECIMAL                  (45)
#define OCI_NLS_GROUP                    (46)
#define OCI_NLS_DEBIT                    (47)
#define OCI_NLS_CREDIT                   (48)
#define OCI_NLS_DATEFORMAT               (49)
#define OCI_NLS_INT_CURRENCY             (50)
#define OCI_NLS_LOC_CURRENCY             (51)
#define OCI_NLS_LANGUAGE                 (52)
#define OCI_NLS_ABLANGUAGE               (53)
#define OCI_NLS_TERRITORY                (54)
#define OCI_NLS_CHARACTER_SET            (55)
#define OCI_NLS_LINGUISTIC_NAME          (56)
#define OCI_NLS_CALENDAR                 (57)
#define OCI_NLS_ABTERRITORY              (80)
#define OCI_NLS_LISTSEP                  (86)
#define OCI_NLS_MONDECIMAL               (87)
#define OCI_NLS_MONGROUP                 (88)
#define OCI_NLS_MAXBUFSZ                 (100)

/* Function signatures, as pointer types for run-time loading and as prototypes for the
   library that exports them. */
#define QM_OCI_FUNCTIONS(X) \
  X(OCIEnvCreate, (OCIEnv **envhpp, ub4 mode, const void *ctxp, \
      void *(*malocfp)(void *ctxp, size_t size), \
      void *(*ralocfp)(void *ctxp, void *memptr, size_t newsize), \
      void (*mfreefp)(void *ctxp, void *memptr), size_t xtramemsz, void **usrmempp)) \
  X(OCIInitialize, (ub4 mode, const void *ctxp, void *(*malocfp)(void *ctxp, size_t size), \
      void *(*ralocfp)(void *ctxp, void *memptr, size_t newsize), \
      void (*mfreefp)(void *ctxp, void *memptr))) \
  X(OCIEnvInit, (OCIEnv **envhpp, ub4 mode, size_t xtramemsz, void **usrmempp)) \
  X(OCIHandleAlloc, (const void *parenth, void **hndlpp, ub4 type, size_t xtramem_sz, void **usrmempp)) \
  X(OCIHandleFree, (void *hndlp, ub4 type)) \
  X(OCIDescriptorAlloc, (const void *parenth, void **descpp, ub4 type, size_t xtramem_sz, void **usrmempp)) \
  X(OCIDescriptorFree, (void *descp, ub4 type)) \
  X(OCIServerAttach, (OCIServer *srvhp, OCIError *errhp, const OraText *dblink, sb4 dblink_len, ub4 mode)) \
  X(OCIServerDetach, (OCIServer *srvhp, OCIError *errhp, ub4 mode)) \
  X(OCIAttrSet, (void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size, ub4 attrtype, OCIError *errhp)) \
  X(OCIAttrGet, (const void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 *sizep, ub4 attrtype, OCIError *errhp)) \
  X(OCISessionBegin, (OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 credt, ub4 mode)) \
  X(OCISessionEnd, (OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 mode)) \
  X(OCIServerVersion, (void *hndlp, OCIError *errhp, OraText *bufp, ub4 bufsz, ub1 hndltype)) \
  X(OCIStmtPrepare, (OCIStmt *stmtp, OCIError *errhp, const OraText *stmt, ub4 stmt_len, ub4 language, ub4 mode)) \
  X(OCIBindByName, (OCIStmt *stmtp, OCIBind **bindpp, OCIError *errhp, const OraText *placeholder, \
      sb4 placeh_len, void *valuep, sb4 value_sz, ub2 dty, void *indp, ub2 *alenp, ub2 *rcodep, \
      ub4 maxarr_len, ub4 *curelep, ub4 mode)) \
  X(OCIBindByPos, (OCIStmt *stmtp, OCIBind **bindpp, OCIError *errhp, ub4 position, void *valuep, \
      sb4 value_sz, ub2 dty, void *indp, ub2 *alenp, ub2 *rcodep, ub4 maxarr_len, ub4 *curelep, ub4 mode)) \
  X(OCIStmtExecute, (OCISvcCtx *svchp, OCIStmt *stmtp, OCIError *errhp, ub4 iters, ub4 rowoff, \
      const OCISnapshot *snap_in, OCISnapshot *snap_out, ub4 mode)) \
  X(OCIParamGet, (const void *hndlp, ub4 htype, OCIError *errhp, void **parmdpp, ub4 pos)) \
  X(OCIDefineByPos, (OCIStmt *stmtp, OCIDefine **defnpp, OCIError *errhp, ub4 position, void *valuep, \
      sb4 value_sz, ub2 dty, void *indp, ub2 *rlenp, ub2 *rcodep, ub4 mode)) \
  X(OCIStmtFetch, (OCIStmt *stmtp, OCIError *errhp, ub4 nrows, ub2 orientation, ub4 mode)) \
  X(OCITransCommit, (OCISvcCtx *svchp, OCIError *errhp, ub4 flags)) \
  X(OCITransRollback, (OCISvcCtx *svchp, OCIError *errhp, ub4 flags)) \
  X(OCIBreak, (void *hndlp, OCIError *errhp)) \
  X(OCIReset, (void *hndlp, OCIError *errhp)) \
  X(OCIPasswordChange, (OCISvcCtx *svchp, OCIError *errhp, const OraText *user_name, ub4 usernm_len, \
      const OraText *opasswd, ub4 opasswd_len, const OraText *npasswd, sb4 npasswd_len, ub4 mode)) \
  X(OCIErrorGet, (void *hndlp, ub4 recordno, OraText *sqlstate, sb4 *errcodep, OraText *bufp, ub4 bufsiz, ub4 type)) \
  X(OCILobGetLength, (OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub4 *lenp)) \
  X(OCILobRead, (OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub4 *amtp, ub4 offset, \
      void *bufp, ub4 bufl, void *ctxp, OCICallbackLobRead cbfp, ub2 csid, ub1 csfrm))

/* Further calls of OCI 8.0/8.1 programs that the simulated server answers. Quillmark's own
   client never loads them (an 8.0 client library has no character-set conversion calls; the
   client only reads LOBs). */
#define QM_OCI_SERVED_FUNCTIONS(X) \
  X(OCICharSetToUnicode, (void *hndl, ub2 *dst, size_t dstlen, const OraText *src, size_t srclen, \
      size_t *rsize)) \
  X(OCIUnicodeToCharSet, (void *hndl, OraText *dst, size_t dstlen, const ub2 *src, size_t srclen, \
      size_t *rsize)) \
  X(OCINlsGetInfo, (void *hndl, OCIError *errhp, OraText *buf, size_t buflen, ub2 item)) \
  X(OCITransStart, (OCISvcCtx *svchp, OCIError *errhp, uword timeout, ub4 flags)) \
  X(OCILobFileOpen, (OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *filep, ub1 mode)) \
  X(OCILobFileClose, (OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *filep)) \
  X(OCILobWrite, (OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub4 *amtp, ub4 offset, \
      void *bufp, ub4 buflen, ub1 piece, void *ctxp, OCICallbackLobWrite cbfp, ub2 csid, ub1 csfrm)) \
  X(OCILobTrim, (OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub4 newlen)) \
  X(OCILobErase, (OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub4 *amount, ub4 offset)) \
  X(OCILobAppend, (OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *dst_locp, OCILobLocator *src_locp))

#define QM_OCI_DECLARE_TYPE(name, params) typedef sword (*name##_fn) params;
QM_OCI_FUNCTIONS(QM_OCI_DECLARE_TYPE)
QM_OCI_SERVED_FUNCTIONS(QM_OCI_DECLARE_TYPE)
#undef QM_OCI_DECLARE_TYPE

#ifdef QM_OCI_PROTOTYPES
#define QM_OCI_DECLARE_PROTO(name, params) sword name params;
QM_OCI_FUNCTIONS(QM_OCI_DECLARE_PROTO)
QM_OCI_SERVED_FUNCTIONS(QM_OCI_DECLARE_PROTO)
#undef QM_OCI_DECLARE_PROTO
#endif

#ifdef __cplusplus
}
#endif
